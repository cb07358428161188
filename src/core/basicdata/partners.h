#pragma once
// Customers (jxc_khxx) and suppliers (jxc_ghsxx): the lists, the add and modify dialogs with the
// opening balance, deletion, the disable toggle, the short-code dialog and the quick and advanced
// searches, and the opening receivable or payable registration that the dialogs and the imports
// write.
//
// The windows hold no SQL: each button calls one function here (see basicresult.h for the
// results, the questions asked through the prompt seam and database errors). Every operation
// that writes more than one statement runs in one transaction.
//
// Texts are stored this way: names, contacts, telephones, remarks and regions trimmed and
// passed through safeTextLite, addresses through safeText, short codes as the pinyin initials of
// the trimmed name (getPyCodeAnsi). Every value is a bound parameter.
#include "core/basicdata/basicresult.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

enum class TPartnerKind
{
    Customer, // jxc_khxx, ledger kind "kh", registrations "YS"
    Supplier  // jxc_ghsxx, ledger kind "ghs", registrations "YF"
};

inline const QString kBuiltinPartnerSn = QStringLiteral("100001"); // "普通客户" / "普通供货商"
inline const QString kRetailCustomerType = QStringLiteral("1000");
inline const QString kOpeningReceivableText = QStringLiteral("期初应收款");
inline const QString kOpeningPayableText = QStringLiteral("期初应付款");

// Input limits of the dialogs (characters), for the window's edit boxes. The core cuts to them
// too, so a longer text is stored with its first characters.
inline constexpr int kPartnerNameMax = 128;
inline constexpr int kCustomerContactMax = 32;
inline constexpr int kSupplierContactMax = 16;
inline constexpr int kPartnerTeleMax = 32;
inline constexpr int kCustomerRegionMax = 32;
inline constexpr int kSupplierRegionMax = 16;
inline constexpr int kPartnerAddressMax = 128;
inline constexpr int kCustomerNoteMax = 200;
inline constexpr int kSupplierNoteBoxMax = 255; // the box takes 255 ...
inline constexpr int kSupplierNoteKept = 64;    // ... of which the first 64 are stored
inline constexpr int kOpeningAmountChars = 10;  // with 2 decimals; the field cannot be empty
inline constexpr int kPartnerShortCodeMax = 20;
inline constexpr int kPartnerSearchNameMax = 64;
inline constexpr int kPartnerSearchAddressMax = 64;

// Print templates of the two lists (report/<file>, data set "frxDBDataset1" with the list rows).
inline const QString kCustomerListTemplate = QStringLiteral("khxx.fr3");
inline const QString kSupplierListTemplate = QStringLiteral("ghsxx.fr3");
inline const QString kPartnerListDataSet = QStringLiteral("frxDBDataset1");

// "kh" or "ghs", the partner-ledger kind k_type.
QString partnerLedgerKind(TPartnerKind kind);

// ---- Rows ------------------------------------------------------------------------------------

// One row of the customer list: the jxc_khxx columns and ktname, the type table's current name of
// kt_sn (the "客户类型" column); kt_name is the customer's stored copy (hidden, used by the
// advanced search).
struct TCustomerRow
{
    qint64 id = 0;
    QString kh_sn;
    QString kh_name;
    QString kh_jm;
    QString kh_lxr;
    QString kh_tele;
    QString kh_address;
    QString kh_note;
    double kh_lwje = 0; // "我方应收金额"
    bool kh_default = false;
    bool kh_forbid = false;
    int kh_pl = 0;
    QString kt_sn;
    QString kt_name;
    QString ktname;
    QString z_name;

    // Column names in this order: id, kh_sn, kh_name, kh_jm, kh_lxr, kh_tele, kh_address,
    // kh_note, kh_lwje, kh_default, kh_forbid, kh_pl, kt_sn, kt_name, ktname, z_name.
    static QStringList fields();
    QVariantList values() const;
};

// One row of the supplier list (all jxc_ghsxx columns).
struct TSupplierRow
{
    qint64 id = 0;
    QString ghs_sn;
    QString ghs_name;
    QString ghs_jm;
    QString ghs_lxr;
    QString ghs_tele;
    QString ghs_address;
    QString ghs_note;
    double ghs_lwje = 0; // "我方应付金额"
    bool ghs_default = false;
    bool ghs_forbid = false;
    int ghs_pl = 0;
    QString gt_name;
    QString z_name;

    // id, ghs_sn, ghs_name, ghs_jm, ghs_lxr, ghs_tele, ghs_address, ghs_note, ghs_lwje,
    // ghs_default, ghs_forbid, ghs_pl, gt_name, z_name.
    static QStringList fields();
    QVariantList values() const;
};

// The customer list (activation of TF_Khgl and every reload): customers joined with their type,
// in the order of id. A customer whose kt_sn names no type is not listed.
QList<TCustomerRow> listCustomers();
// The supplier list: every supplier, disabled ones included, in the order of id.
QList<TSupplierRow> listSuppliers();
// One partner by code (the first row of that code); nullopt when there is none. A customer
// without a type row is found too (ktname then empty).
std::optional<TCustomerRow> findCustomer(const QString& sn);
std::optional<TSupplierRow> findSupplier(const QString& sn);

// ---- Add and modify dialogs ------------------------------------------------------------------

// What the customer dialogs hold when OK is pressed (texts as typed; the core trims, cuts and
// sanitises them).
struct TCustomerInput
{
    QString name;    // "客户名称："
    QString typeSn;  // the key of the chosen "客户类型：" item (kt_sn); its name is stored with it
    QString region;  // "所属地区：" (a region not yet in jxc_zone is added)
    QString contact;
    QString tele;
    QString address;
    QString note;
    double opening = 0; // "期初应收："
    bool isDefault = false; // "默认客户"
    bool forbidden = false; // "禁用"
};

struct TSupplierInput
{
    QString name;     // "供货商名称："
    QString typeName; // the text of the chosen "供货商类型：" item ("" for the empty item)
    QString region;
    QString contact;
    QString tele;
    QString address;
    QString note;     // only the first 64 characters are stored
    double opening = 0; // "期初应付："
    bool isDefault = false; // "默认供货商"
    bool forbidden = false;
};

// Add dialog OK (F5). Refuses an empty name ("客户名称必须填写！" / "供货商名称必须填写！");
// asks "客户已经存在，确认重复添加吗？" / "供货商名称已经存在，确认重复添加吗？" when the name is
// taken (No: stopped). Then, in one transaction: the default flag of every other partner cleared
// when this one is default, the row appended with the next code, the region added when missing,
// and for an opening amount other than 0 the audited opening registration with its ledger row
// (writeOpeningRegistration). value = the new code. The window then reloads its list.
TBasicResult addCustomer(const TCustomerInput& input);
TBasicResult addSupplier(const TSupplierInput& input);

// What the modify dialog shows when it opens.
struct TCustomerEdit
{
    TCustomerRow row;
    bool openingEditable = false; // "期初应收：" enabled: the customer has no business yet
    bool typeEditable = true;     // "客户类型：" enabled: every customer but "100001"
};
struct TSupplierEdit
{
    TSupplierRow row;
    bool openingEditable = false; // enabled only when the latest ledger row is "期初应付款"
};
// nullopt when the partner does not exist (any more).
std::optional<TCustomerEdit> openCustomerEdit(const QString& sn);
std::optional<TSupplierEdit> openSupplierEdit(const QString& sn);

// A customer has business when its partner-ledger rows hold anything but its opening rows.
bool customerHasBusiness(const QString& sn);
// The supplier's opening can still be changed: its latest ledger row is "期初应付款".
bool supplierOpeningEditable(const QString& sn);

// Modify dialog OK (saveValue, F5) for the partner of that code. Refuses an empty name; asks
// "客户已经存在，确认可以重复吗？" / "供货商名称已经存在，确认可以重复吗？" when another row has
// the name (No: stopped). Then, in one transaction: default flags, the row's texts, short code
// (again the pinyin of the name), flags, type and region, the region added when missing; a new
// name is carried into every stock-ledger row whose partner name equals the old name (matched by
// name alone, whatever partner the row belongs to); and, when the opening is editable (tested again here), the
// balance kh_lwje / ghs_lwje takes input.opening and the partner's ledger and registration rows
// (its opening rows) take it as k_yfje and k_ljje. When the opening is not editable, input.opening
// is ignored and the balance is left as the ledger keeps it. The type of "100001" never changes.
TBasicResult modifyCustomer(const QString& sn, const TCustomerInput& input);
TBasicResult modifySupplier(const QString& sn, const TSupplierInput& input);

// ---- List actions ----------------------------------------------------------------------------

// 删除: refuses a customer with business ("该客户已发生过业务，不能删除！") and the built-in one
// ("该客户为系统内置客户，不能删除！"), asks "您确定要删除当前客户吗！" (No: stopped), then deletes
// the customer with its registrations and ledger rows in one transaction. Its price-list rows and
// pending documents stay.
TBasicResult deleteCustomer(const QString& sn);
// 删除: refuses a supplier named by any purchase-receipt header ("该供货商已发生过业务，不能删除！")
// and the built-in one ("该供货商为系统内置供货商，不能删除！"), one whose goods no other enabled
// supplier could take ("没有其他未禁用的供货商接收该供货商的商品，不能删除！"), asks "您确定要删除当前供货商吗！",
// then in one transaction deletes it, moves its goods to the default supplier as it stands after
// the deletion (getDefaultGhsSn), and deletes its registrations and ledger rows.
TBasicResult deleteSupplier(const QString& sn);

// The popup item "禁用(&V)": the row's kh_forbid / ghs_forbid.
void setCustomerForbidden(qint64 id, bool forbidden);
void setSupplierForbidden(qint64 id, bool forbidden);

// The short-code dialog's save: safeTextLite of the upper case of the trimmed text;
// an empty text stores an empty short code.
void setCustomerShortCode(qint64 id, const QString& typed);
void setSupplierShortCode(qint64 id, const QString& typed);

// ---- Searches (on the rows already loaded; no SQL) -------------------------------------------

// The quick-search key of a typed text: safeText of the trimmed text.
QString partnerQuickKey(const QString& typed);
// True when the key is empty or code, name, short code, contact, telephone or address contains
// it, in any letter case.
bool customerMatchesQuickKey(const TCustomerRow& row, const QString& key);
bool supplierMatchesQuickKey(const TSupplierRow& row, const QString& key);

// The six fields of the advanced search dialogs (trimmed texts; "" sets no condition).
struct TPartnerSearch
{
    QString name;
    QString contact;
    QString tele;
    QString address;
    QString type;   // customers: compared with the stored kt_name, suppliers with gt_name
    QString region;
    bool isEmpty() const;
};
// AND of "contains" (any letter case) over the non-empty fields; the texts are used as typed.
// An empty search matches every row (the window then empties its quick-search box and runs it).
bool customerMatchesSearch(const TCustomerRow& row, const TPartnerSearch& search);
bool supplierMatchesSearch(const TSupplierRow& row, const TPartnerSearch& search);

// ---- Opening registrations -------------------------------------------------------------------

// The audited opening registration of a partner (add dialogs and imports):
// deletes every registration and ledger row of that kind and code first, takes the number
// getNewDjhByDate("jxc_ysyfk", "gl_djh", "YS"/"YF", date), appends to jxc_ysyfk_dj the row with
// k_fkfs and k_djtxt "期初应收款"/"期初应付款", k_yfje = k_ljje = amount, k_sfje = k_yhje =
// k_qcje = 0, k_flag 1, k_check 1, checker and operator the logged-in operator, k_rq = k_chkrq =
// date, the note given, and copies it into jxc_ysyfk. The balance is not recomputed: the row is
// the partner's only movement. Runs in one transaction (a savepoint inside the caller's).
// Returns the document number. date: "yyyy-MM-dd", today when empty.
QString writeOpeningRegistration(TPartnerKind kind, const QString& sn, double amount, const QString& note,
                                 const QString& date = QString());
// The notes the dialogs write: "客户的期初应收款" / "供货商的期初应付款".
QString openingDialogNote(TPartnerKind kind);

// writeOpeningRegistration for many partners in a row (the imports): the statements are prepared
// once and the numbers issued from one look-up, each the next after the one before. Use it inside
// the caller's transaction; the numbers are safe from other writers only there.
class TOpeningRegistrar
{
public:
    explicit TOpeningRegistrar(TPartnerKind kind, const QString& date = QString());
    ~TOpeningRegistrar();
    TOpeningRegistrar(const TOpeningRegistrar&) = delete;
    TOpeningRegistrar& operator=(const TOpeningRegistrar&) = delete;
    // Writes the registration of one partner; returns its number.
    QString write(const QString& sn, double amount, const QString& note);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
