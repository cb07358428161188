/*
 * Reads, adds, modifies, deletes and searches customers (jxc_khxx) and suppliers (jxc_ghsxx), and
 * writes their opening balances. Each write checks its input and asks the operator first, then
 * runs inside a TransactionGuard; deletes repeat their refusal tests inside the transaction. An
 * opening amount is kept in three places: the partner's balance column, a registration in
 * jxc_ysyfk_dj and its copy in the partner ledger jxc_ysyfk. Whether an opening may still change
 * is judged from that ledger, for customers by any row that is not the opening, for suppliers by
 * the newest row. A rename is carried into the stock ledger's partner name.
 */
#include "core/basicdata/partners.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/db/rowfields.h"
#include "core/ledger/ledger.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDate>
#include <QSqlQuery>

namespace {

QString today()
{
    // The registration date in the yyyy-MM-dd form the ledger rows store.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// A typed text as the dialogs store it: trimmed, cut to the box's limit, then sanitised.
QString lite(const QString& typed, int max)
{
    // Cutting before sanitising means the limit counts typed characters, not those of the stored
    // form.
    return safeTextLite(typed.trimmed().left(max));
}

QString full(const QString& typed, int max)
{
    // The same as lite but sanitised with safeText; the dialogs use it for the address.
    return safeText(typed.trimmed().left(max));
}

// The type's name from jxc_khtype comes as ktname, beside the kt_name copy held on the customer
// row; customerFrom reads both.
const QString kCustomerColumns = QStringLiteral(
    "a.id,a.kh_sn,a.kh_name,a.kh_jm,a.kh_lxr,a.kh_tele,a.kh_address,a.kh_note,a.kh_lwje,a.kh_default,"
    "a.kh_forbid,a.kh_pl,a.kt_sn,a.kt_name,b.kt_name as ktname,a.z_name");

// Expects a query that selected kCustomerColumns; a column it lacks reads as empty.
TCustomerRow customerFrom(const QSqlQuery& q)
{
    TCustomerRow r;
    r.id = fieldId(q);
    r.kh_sn = fieldText(q, "kh_sn");
    r.kh_name = fieldText(q, "kh_name");
    r.kh_jm = fieldText(q, "kh_jm");
    r.kh_lxr = fieldText(q, "kh_lxr");
    r.kh_tele = fieldText(q, "kh_tele");
    r.kh_address = fieldText(q, "kh_address");
    r.kh_note = fieldText(q, "kh_note");
    r.kh_lwje = fieldNumber(q, "kh_lwje");
    r.kh_default = fieldFlag(q, "kh_default");
    r.kh_forbid = fieldFlag(q, "kh_forbid");
    r.kh_pl = q.value(QStringLiteral("kh_pl")).toInt();
    r.kt_sn = fieldText(q, "kt_sn");
    r.kt_name = fieldText(q, "kt_name");
    r.ktname = fieldText(q, "ktname");
    r.z_name = fieldText(q, "z_name");
    return r;
}

// Reads a select * of jxc_ghsxx: suppliers have no type table joined, only their stored gt_name.
TSupplierRow supplierFrom(const QSqlQuery& q)
{
    TSupplierRow r;
    r.id = fieldId(q);
    r.ghs_sn = fieldText(q, "ghs_sn");
    r.ghs_name = fieldText(q, "ghs_name");
    r.ghs_jm = fieldText(q, "ghs_jm");
    r.ghs_lxr = fieldText(q, "ghs_lxr");
    r.ghs_tele = fieldText(q, "ghs_tele");
    r.ghs_address = fieldText(q, "ghs_address");
    r.ghs_note = fieldText(q, "ghs_note");
    r.ghs_lwje = fieldNumber(q, "ghs_lwje");
    r.ghs_default = fieldFlag(q, "ghs_default");
    r.ghs_forbid = fieldFlag(q, "ghs_forbid");
    r.ghs_pl = q.value(QStringLiteral("ghs_pl")).toInt();
    r.gt_name = fieldText(q, "gt_name");
    r.z_name = fieldText(q, "z_name");
    return r;
}

bool containsCi(const QString& text, const QString& part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

// A renamed partner: every stock-ledger row whose partner name is the old name takes the new one.
void carryPartnerName(const QString& oldName, const QString& newName)
{
    // An unchanged name writes nothing; rows are matched by the name text alone.
    if (oldName != newName)
        execSql(QStringLiteral("update jxc_goodslist set ghs_name=? where ghs_name=?"), {newName, oldName});
}

QString partnerTableOf(TPartnerKind kind)
{
    return kind == TPartnerKind::Customer ? QStringLiteral("jxc_khxx") : QStringLiteral("jxc_ghsxx");
}

// A partner whose opening can still be changed: its balance and its opening registration and
// ledger rows take the opening typed.
void rewriteOpening(TPartnerKind kind, qint64 id, const QString& sn, double opening)
{
    // type is "kh" or "ghs": both the ledger's k_type and the balance column's prefix, so
    // customers update kh_lwje and suppliers ghs_lwje.
    const QString type = partnerLedgerKind(kind);
    execSql(QStringLiteral("update %1 set %2_lwje=? where id=?").arg(partnerTableOf(kind), type), {opening, id});
    // The registration and its ledger copy both take the amount as k_ljje and k_yfje, the two
    // columns TOpeningRegistrar fills with it.
    for (const char* table : {"jxc_ysyfk", "jxc_ysyfk_dj"})
        execSql(QStringLiteral("update %1 set k_ljje=?,k_yfje=? where k_type='%2' and k_ghskh=?").arg(QLatin1String(table), type),
                {opening, opening, sn});
}

// A deleted partner's registrations and partner-ledger rows.
void deletePartnerLedger(TPartnerKind kind, const QString& sn)
{
    const QString type = partnerLedgerKind(kind);
    // Removes every row of the partner in both tables, the opening registration included.
    execSql(QStringLiteral("delete from jxc_ysyfk_dj where k_type='%1' and k_ghskh=?").arg(type), {sn});
    execSql(QStringLiteral("delete from jxc_ysyfk where k_type='%1' and k_ghskh=?").arg(type), {sn});
}

// True when the key is empty or one of the texts contains it, in any letter case.
bool quickKeyIn(const QString& key, std::initializer_list<const QString*> texts)
{
    // An empty key matches every row, so an empty quick search lists everything.
    if (key.isEmpty())
        return true;
    for (const QString* s : texts)
        if (containsCi(*s, key))
            return true;
    return false;
}

} // namespace

QString partnerLedgerKind(TPartnerKind kind)
{
    return kind == TPartnerKind::Customer ? QStringLiteral("kh") : QStringLiteral("ghs");
}

QString openingDialogNote(TPartnerKind kind)
{
    return kind == TPartnerKind::Customer ? QStringLiteral("客户的期初应收款") : QStringLiteral("供货商的期初应付款");
}

// ---- Rows ------------------------------------------------------------------------------------

QStringList TCustomerRow::fields()
{
    // The order matches values() position by position; the two must change together.
    return {QStringLiteral("id"),         QStringLiteral("kh_sn"),      QStringLiteral("kh_name"),  QStringLiteral("kh_jm"),
            QStringLiteral("kh_lxr"),     QStringLiteral("kh_tele"),    QStringLiteral("kh_address"),
            QStringLiteral("kh_note"),    QStringLiteral("kh_lwje"),    QStringLiteral("kh_default"),
            QStringLiteral("kh_forbid"),  QStringLiteral("kh_pl"),      QStringLiteral("kt_sn"),    QStringLiteral("kt_name"),
            QStringLiteral("ktname"),     QStringLiteral("z_name")};
}

QVariantList TCustomerRow::values() const
{
    // The two flags are stored as 0 or 1 ints.
    return {id,      kh_sn,      kh_name,          kh_jm,           kh_lxr, kh_tele, kh_address, kh_note,
            kh_lwje, int(kh_default), int(kh_forbid), kh_pl,   kt_sn,  kt_name, ktname,     z_name};
}

QStringList TSupplierRow::fields()
{
    return {QStringLiteral("id"),          QStringLiteral("ghs_sn"),     QStringLiteral("ghs_name"),
            QStringLiteral("ghs_jm"),      QStringLiteral("ghs_lxr"),    QStringLiteral("ghs_tele"),
            QStringLiteral("ghs_address"), QStringLiteral("ghs_note"),   QStringLiteral("ghs_lwje"),
            QStringLiteral("ghs_default"), QStringLiteral("ghs_forbid"), QStringLiteral("ghs_pl"),
            QStringLiteral("gt_name"),     QStringLiteral("z_name")};
}

QVariantList TSupplierRow::values() const
{
    return {id,       ghs_sn,           ghs_name,        ghs_jm, ghs_lxr, ghs_tele, ghs_address, ghs_note,
            ghs_lwje, int(ghs_default), int(ghs_forbid), ghs_pl, gt_name, z_name};
}

QList<TCustomerRow> listCustomers()
{
    QList<TCustomerRow> list;
    // The inner join leaves out customers whose kt_sn has no jxc_khtype row; findCustomer uses a
    // left join and still finds them.
    QSqlQuery q = selectRows(QStringLiteral("select %1 from jxc_khxx a,jxc_khtype b where a.kt_sn=b.kt_sn order by a.id")
                                 .arg(kCustomerColumns));
    while (q.next())
        list << customerFrom(q);
    return list;
}

QList<TSupplierRow> listSuppliers()
{
    QList<TSupplierRow> list;
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_ghsxx order by id"));
    while (q.next())
        list << supplierFrom(q);
    return list;
}

std::optional<TCustomerRow> findCustomer(const QString& sn)
{
    // limit 1 with order by id returns the oldest row when a number repeats.
    QSqlQuery q = selectRows(
        QStringLiteral("select %1 from jxc_khxx a left join jxc_khtype b on a.kt_sn=b.kt_sn where a.kh_sn=? order by a.id limit 1")
            .arg(kCustomerColumns),
        {sn});
    if (!q.next())
        return std::nullopt;
    return customerFrom(q);
}

std::optional<TSupplierRow> findSupplier(const QString& sn)
{
    QSqlQuery q = selectRows(QStringLiteral("select * from jxc_ghsxx where ghs_sn=? order by id limit 1"), {sn});
    if (!q.next())
        return std::nullopt;
    return supplierFrom(q);
}

// ---- Business tests --------------------------------------------------------------------------

bool customerHasBusiness(const QString& sn)
{
    // k_ghskh, not gl_djh: a row without a document number is business too.
    return !getSqlValue(QStringLiteral("select k_ghskh from jxc_ysyfk where k_type='kh' and k_djtxt<>? and k_ghskh=? limit 1"),
                        {kOpeningReceivableText, sn})
                .isEmpty();
}

bool supplierOpeningEditable(const QString& sn)
{
    // Only the newest ledger row by id decides: the opening is editable while that row is the
    // opening registration.
    return getSqlValue(QStringLiteral("select k_djtxt from jxc_ysyfk where k_type='ghs' and k_ghskh=? order by id desc limit 1"),
                       {sn})
        == kOpeningPayableText;
}

// ---- Add -------------------------------------------------------------------------------------

TBasicResult addCustomer(const TCustomerInput& in)
{
    // The short code is built from this typed form, the stored name from its sanitised form.
    const QString trimmed = in.name.trimmed().left(kPartnerNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("客户名称必须填写！"));
    // A name that trims to nothing was refused above, so the duplicate question only concerns a
    // real name.
    const QString name = safeTextLite(trimmed);
    // Compared in the stored form, so a name holding characters safeTextLite replaces is found too.
    if (existsValue(QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), name)
        && !askYesNo(QStringLiteral("客户已经存在，确认重复添加吗？")))
        return TBasicResult::stopped();

    TransactionGuard tx;
    // Keeps a single default customer: every other one is cleared before the insert marks this
    // one.
    if (in.isDefault)
        execSql(QStringLiteral("update jxc_khxx set kh_default=0"));
    // An empty type falls back to the retail customer type; its name is copied onto the customer
    // row.
    const QString typeSn = in.typeSn.isEmpty() ? kRetailCustomerType : in.typeSn;
    const QString typeName = getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=? order by id limit 1"), {typeSn});
    // The new number is taken inside the transaction, before the insert that uses it.
    const QString sn = getNewSn(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"));
    const QString region = lite(in.region, kCustomerRegionMax);
    // kh_pl is always written as 0 for a new customer.
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,"
                           "kh_pl,kh_forbid,kt_sn,kt_name,z_name) values (?,?,?,?,?,?,?,?,?,0,?,?,?,?)"),
            {sn, name, safeTextLite(getPyCodeAnsi(trimmed)), lite(in.contact, kCustomerContactMax), lite(in.tele, kPartnerTeleMax),
             full(in.address, kPartnerAddressMax), lite(in.note, kCustomerNoteMax), in.opening, int(in.isDefault),
             int(in.forbidden), typeSn, typeName, region});
    addZoneIfMissing(region);
    // A nonzero opening also writes the registration and its ledger copy; a zero opening writes
    // none.
    if (in.opening != 0)
        writeOpeningRegistration(TPartnerKind::Customer, sn, in.opening, openingDialogNote(TPartnerKind::Customer));
    tx.commit();
    return TBasicResult::done(sn);
}

TBasicResult addSupplier(const TSupplierInput& in)
{
    const QString trimmed = in.name.trimmed().left(kPartnerNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("供货商名称必须填写！"));
    const QString name = safeTextLite(trimmed);
    if (existsValue(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), name)
        && !askYesNo(QStringLiteral("供货商名称已经存在，确认重复添加吗？")))
        return TBasicResult::stopped();

    TransactionGuard tx;
    if (in.isDefault)
        execSql(QStringLiteral("update jxc_ghsxx set ghs_default=0"));
    const QString sn = getNewSn(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"));
    const QString region = lite(in.region, kSupplierRegionMax);
    // The note is cut to kSupplierNoteKept, and the type name is stored as typed, not looked up in
    // a table.
    execSql(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,ghs_lwje,"
                           "ghs_default,ghs_forbid,ghs_pl,gt_name,z_name) values (?,?,?,?,?,?,?,?,?,?,0,?,?)"),
            {sn, name, safeTextLite(getPyCodeAnsi(trimmed)), lite(in.contact, kSupplierContactMax), lite(in.tele, kPartnerTeleMax),
             full(in.address, kPartnerAddressMax), lite(in.note, kSupplierNoteKept), in.opening, int(in.isDefault),
             int(in.forbidden), in.typeName.trimmed(), region});
    addZoneIfMissing(region);
    if (in.opening != 0)
        writeOpeningRegistration(TPartnerKind::Supplier, sn, in.opening, openingDialogNote(TPartnerKind::Supplier));
    tx.commit();
    return TBasicResult::done(sn);
}

// ---- Modify ----------------------------------------------------------------------------------

std::optional<TCustomerEdit> openCustomerEdit(const QString& sn)
{
    const std::optional<TCustomerRow> row = findCustomer(sn);
    if (!row)
        return std::nullopt;
    TCustomerEdit e;
    e.row = *row;
    // A customer's opening stays editable only while its ledger holds nothing but the opening
    // registration.
    e.openingEditable = !customerHasBusiness(sn);
    // The built-in partner's type cannot be changed; modifyCustomer keeps it whatever is typed.
    e.typeEditable = sn != kBuiltinPartnerSn;
    return e;
}

std::optional<TSupplierEdit> openSupplierEdit(const QString& sn)
{
    const std::optional<TSupplierRow> row = findSupplier(sn);
    if (!row)
        return std::nullopt;
    TSupplierEdit e;
    e.row = *row;
    e.openingEditable = supplierOpeningEditable(sn);
    return e;
}

TBasicResult modifyCustomer(const QString& sn, const TCustomerInput& in)
{
    const QString trimmed = in.name.trimmed().left(kPartnerNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("客户名称必须填写！"));
    // Read again by number: a customer deleted since the dialog opened is refused.
    const std::optional<TCustomerRow> row = findCustomer(sn);
    if (!row)
        return TBasicResult::refused(QStringLiteral("该客户已不存在！"));
    const QString name = safeTextLite(trimmed);
    // Another row with the same name, excluding this one by id, asks before going on.
    if (!getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_name=? and id<>? limit 1"), {name, row->id}).isEmpty()
        && !askYesNo(QStringLiteral("客户已经存在，确认可以重复吗？")))
        return TBasicResult::stopped();

    TransactionGuard tx;
    if (in.isDefault)
        execSql(QStringLiteral("update jxc_khxx set kh_default=0"));
    // The built-in partner keeps its stored type; any other gets the typed type or the retail
    // default.
    QString typeSn = row->kt_sn;
    QString typeName = row->kt_name;
    if (sn != kBuiltinPartnerSn) {
        typeSn = in.typeSn.isEmpty() ? kRetailCustomerType : in.typeSn;
        typeName = getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=? order by id limit 1"), {typeSn});
    }
    const QString region = lite(in.region, kCustomerRegionMax);
    // The old name is read inside the transaction, before the update, so carryPartnerName renames
    // from what was stored.
    const QString oldName = getSqlValue(QStringLiteral("select kh_name from jxc_khxx where id=?"), {row->id});
    // kh_lwje is not among these columns; the balance only changes through rewriteOpening below.
    execSql(QStringLiteral("update jxc_khxx set kh_name=?,kh_jm=?,kh_lxr=?,kh_tele=?,kh_address=?,kh_note=?,kh_default=?,"
                           "kh_forbid=?,kt_sn=?,kt_name=?,z_name=? where id=?"),
            {name, safeTextLite(getPyCodeAnsi(trimmed)), lite(in.contact, kCustomerContactMax), lite(in.tele, kPartnerTeleMax),
             full(in.address, kPartnerAddressMax), lite(in.note, kCustomerNoteMax), int(in.isDefault), int(in.forbidden), typeSn,
             typeName, region, row->id});
    addZoneIfMissing(region);
    carryPartnerName(oldName, name);
    // Business is tested again inside the transaction; with none, the typed opening replaces
    // balance, registration and ledger row, a typed 0 included.
    if (!customerHasBusiness(sn))
        rewriteOpening(TPartnerKind::Customer, row->id, sn, in.opening);
    tx.commit();
    return TBasicResult::done(sn);
}

TBasicResult modifySupplier(const QString& sn, const TSupplierInput& in)
{
    const QString trimmed = in.name.trimmed().left(kPartnerNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("供货商名称必须填写！"));
    const std::optional<TSupplierRow> row = findSupplier(sn);
    if (!row)
        return TBasicResult::refused(QStringLiteral("该供货商已不存在！"));
    const QString name = safeTextLite(trimmed);
    if (!getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_name=? and id<>? limit 1"), {name, row->id}).isEmpty()
        && !askYesNo(QStringLiteral("供货商名称已经存在，确认可以重复吗？")))
        return TBasicResult::stopped();

    TransactionGuard tx;
    if (in.isDefault)
        execSql(QStringLiteral("update jxc_ghsxx set ghs_default=0"));
    const QString region = lite(in.region, kSupplierRegionMax);
    const QString oldName = getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where id=?"), {row->id});
    // ghs_lwje is not updated here; it changes only through rewriteOpening.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_name=?,ghs_jm=?,ghs_lxr=?,ghs_tele=?,ghs_address=?,ghs_note=?,"
                           "ghs_default=?,ghs_forbid=?,gt_name=?,z_name=? where id=?"),
            {name, safeTextLite(getPyCodeAnsi(trimmed)), lite(in.contact, kSupplierContactMax), lite(in.tele, kPartnerTeleMax),
             full(in.address, kPartnerAddressMax), lite(in.note, kSupplierNoteKept), int(in.isDefault), int(in.forbidden),
             in.typeName.trimmed(), region, row->id});
    addZoneIfMissing(region);
    carryPartnerName(oldName, name);
    // Tested inside the transaction, as for customers, with the supplier's newest-row rule.
    if (supplierOpeningEditable(sn))
        rewriteOpening(TPartnerKind::Supplier, row->id, sn, in.opening);
    tx.commit();
    return TBasicResult::done(sn);
}

// ---- Delete, disable, short code ---------------------------------------------------------------

TBasicResult deleteCustomer(const QString& sn)
{
    // Run twice, before the question and again inside the transaction.
    const auto refusal = [&]() -> QString {
        if (customerHasBusiness(sn))
            return QStringLiteral("该客户已发生过业务，不能删除！");
        if (sn == kBuiltinPartnerSn)
            return QStringLiteral("该客户为系统内置客户，不能删除！");
        return {};
    };
    if (const QString r = refusal(); !r.isEmpty())
        return TBasicResult::refused(r);
    if (!askYesNo(QStringLiteral("您确定要删除当前客户吗！")))
        return TBasicResult::stopped();
    TransactionGuard tx;
    if (const QString r = refusal(); !r.isEmpty()) // business posted while the question was open
        return TBasicResult::refused(r);
    // The customer row goes first, then every registration and ledger row of its number.
    execSql(QStringLiteral("delete from jxc_khxx where kh_sn=?"), {sn});
    deletePartnerLedger(TPartnerKind::Customer, sn);
    tx.commit();
    return TBasicResult::done(sn);
}

TBasicResult deleteSupplier(const QString& sn)
{
    const auto refusal = [&]() -> QString {
        // Any purchase document in jxc_jhd naming the supplier counts as business.
        if (!getSqlValue(QStringLiteral("select ghs_sn from jxc_jhd where ghs_sn=? limit 1"), {sn}).isEmpty())
            return QStringLiteral("该供货商已发生过业务，不能删除！");
        if (sn == kBuiltinPartnerSn)
            return QStringLiteral("该供货商为系统内置供货商，不能删除！");
        // its goods move to another enabled supplier: without one they would name no supplier
        if (!getSqlValue(QStringLiteral("select g_sn from jxc_goods where ghs_sn=? limit 1"), {sn}).isEmpty()
            && getSqlValue(QStringLiteral("select ghs_sn from jxc_ghsxx where ghs_sn<>? and ghs_forbid=0 limit 1"), {sn}).isEmpty())
            return QStringLiteral("没有其他未禁用的供货商接收该供货商的商品，不能删除！");
        return {};
    };
    if (const QString r = refusal(); !r.isEmpty())
        return TBasicResult::refused(r);
    if (!askYesNo(QStringLiteral("您确定要删除当前供货商吗！")))
        return TBasicResult::stopped();
    TransactionGuard tx;
    if (const QString r = refusal(); !r.isEmpty())
        return TBasicResult::refused(r);
    execSql(QStringLiteral("delete from jxc_ghsxx where ghs_sn=?"), {sn});
    const QString fallback = getDefaultGhsSn(); // after the deletion
    // Its goods take the number getDefaultGhsSn returns once the supplier is gone, before its
    // ledger rows are removed.
    execSql(QStringLiteral("update jxc_goods set ghs_sn=? where ghs_sn=?"), {fallback, sn});
    deletePartnerLedger(TPartnerKind::Supplier, sn);
    tx.commit();
    return TBasicResult::done(sn);
}

void setCustomerForbidden(qint64 id, bool forbidden)
{
    // Disabling changes only the flag; the partner's rows and ledger stay as they are.
    execSql(QStringLiteral("update jxc_khxx set kh_forbid=? where id=?"), {int(forbidden), id});
}

void setSupplierForbidden(qint64 id, bool forbidden)
{
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=? where id=?"), {int(forbidden), id});
}

void setCustomerShortCode(qint64 id, const QString& typed)
{
    // Trimmed, uppercased, then sanitised: typed " ab " is stored as "AB".
    execSql(QStringLiteral("update jxc_khxx set kh_jm=? where id=?"), {safeTextLite(typed.trimmed().toUpper()), id});
}

void setSupplierShortCode(qint64 id, const QString& typed)
{
    execSql(QStringLiteral("update jxc_ghsxx set ghs_jm=? where id=?"), {safeTextLite(typed.trimmed().toUpper()), id});
}

// ---- Searches --------------------------------------------------------------------------------

QString partnerQuickKey(const QString& typed)
{
    // Sanitised with safeText, the sanitiser used for stored addresses, so a key holding replaced
    // characters can still match them.
    return safeText(typed.trimmed());
}

bool customerMatchesQuickKey(const TCustomerRow& r, const QString& key)
{
    // The key is looked for in the number, name, short code, contact, phone and address; the note
    // is not searched.
    return quickKeyIn(key, {&r.kh_sn, &r.kh_name, &r.kh_jm, &r.kh_lxr, &r.kh_tele, &r.kh_address});
}

bool supplierMatchesQuickKey(const TSupplierRow& r, const QString& key)
{
    return quickKeyIn(key, {&r.ghs_sn, &r.ghs_name, &r.ghs_jm, &r.ghs_lxr, &r.ghs_tele, &r.ghs_address});
}

bool TPartnerSearch::isEmpty() const
{
    // True only when every criterion is empty.
    return name.isEmpty() && contact.isEmpty() && tele.isEmpty() && address.isEmpty() && type.isEmpty() && region.isEmpty();
}

namespace {

bool matchesAll(const TPartnerSearch& s, const QString& name, const QString& contact, const QString& tele,
                const QString& address, const QString& type, const QString& region)
{
    // Every nonempty criterion must be contained, in any letter case; empty ones are ignored. Name
    // "li" with region "东" matches "Li Wei" filed under "华东" but not one filed under "华南".
    const auto ok = [](const QString& value, const QString& part) { return part.isEmpty() || containsCi(value, part); };
    return ok(name, s.name) && ok(contact, s.contact) && ok(tele, s.tele) && ok(address, s.address) && ok(type, s.type)
        && ok(region, s.region);
}

} // namespace

bool customerMatchesSearch(const TCustomerRow& r, const TPartnerSearch& s)
{
    // The type is compared with kt_name, the copy stored on the customer row.
    return matchesAll(s, r.kh_name, r.kh_lxr, r.kh_tele, r.kh_address, r.kt_name, r.z_name);
}

bool supplierMatchesSearch(const TSupplierRow& r, const TPartnerSearch& s)
{
    return matchesAll(s, r.ghs_name, r.ghs_lxr, r.ghs_tele, r.ghs_address, r.gt_name, r.z_name);
}

// ---- Opening registrations ---------------------------------------------------------------------

struct TOpeningRegistrar::Impl
{
    QString type;
    QString prefix;
    QString text;
    QString date;
    // The number last written by this registrar; "" until its first write.
    QString lastNumber;
    // Prepared once per registrar and reused for each partner a batch writes.
    PreparedSql deleteDj{QStringLiteral("delete from jxc_ysyfk_dj where k_type=? and k_ghskh=?")};
    PreparedSql deleteLedger{QStringLiteral("delete from jxc_ysyfk where k_type=? and k_ghskh=?")};
    // The registration is written already checked (k_check 1), with the operator as checker and
    // the registration date as check date.
    PreparedSql insertDj{QStringLiteral(
        "insert into jxc_ysyfk_dj (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,k_type,k_djlx,k_djtxt,"
        "k_note,k_flag,k_rq,gl_djh,k_check,k_checker,k_chkrq) values (?,?,'',?,0,0,0,?,?,?,?,?,?,1,?,?,1,?,?)")};
    // The registration's copy in the partner ledger.
    PreparedSql insertLedger{QStringLiteral(
        "insert into jxc_ysyfk (k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_ljje,k_yfje,k_type,k_djlx,k_djtxt,k_note,"
        "k_flag,k_rq,gl_djh) values (?,?,'',?,0,0,0,?,?,?,?,?,?,1,?,?)")};
};

TOpeningRegistrar::TOpeningRegistrar(TPartnerKind kind, const QString& date) : d(std::make_unique<Impl>())
{
    d->type = partnerLedgerKind(kind);
    // The number prefix, also stored as k_djlx: "YS" for receivables, "YF" for payables.
    d->prefix = kind == TPartnerKind::Customer ? QStringLiteral("YS") : QStringLiteral("YF");
    d->text = kind == TPartnerKind::Customer ? kOpeningReceivableText : kOpeningPayableText;
    // An empty date means today.
    d->date = date.isEmpty() ? today() : date;
}

TOpeningRegistrar::~TOpeningRegistrar() = default;

QString TOpeningRegistrar::write(const QString& sn, double amount, const QString& note)
{
    // Any existing registration and ledger row of the partner are deleted first, so writing again
    // replaces the opening instead of adding one.
    d->deleteDj.run(d->type, sn);
    d->deleteLedger.run(d->type, sn);
    QString number;
    // The first write asks the database for the next number of that date and prefix; later writes
    // continue from the last number, so a batch gets successive numbers without querying again.
    if (d->lastNumber.isEmpty())
        number = getNewDjhByDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), d->prefix, d->date);
    else
        number = nextDjh(d->lastNumber.left(8), d->lastNumber);
    d->lastNumber = number;
    // The session's operator is written as the registering operator and, on the registration, also
    // as its checker.
    const QString op = gSession.a_name;
    d->insertDj.run(sn, op, d->text, amount, amount, d->type, d->prefix, d->text, note, d->date, number, op, d->date);
    d->insertLedger.run(sn, op, d->text, amount, amount, d->type, d->prefix, d->text, note, d->date, number);
    return number;
}

QString writeOpeningRegistration(TPartnerKind kind, const QString& sn, double amount, const QString& note, const QString& date)
{
    // A single registration through a one-off registrar in its own guard; batches keep one
    // TOpeningRegistrar to number their rows in sequence.
    TransactionGuard tx;
    TOpeningRegistrar r(kind, date);
    const QString number = r.write(sn, amount, note);
    tx.commit();
    return number;
}
