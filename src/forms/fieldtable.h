#pragma once
// Edit dialogs from field tables. A field table lists the controls of a dialog with the column
// each one loads from and stores to; the table builds the controls (or binds the ones a window
// laid out itself), fills them from a record, checks the required ones and gives their values
// back as a record that a core function binds into its statement. No window copies a control
// into a struct by hand.
//
//   const QList<TField> kFields = {
//       {"tname", "a_name", "用户名称：", TFieldKind::Text, 16, true, true},
//       {"tpwd", "", "用户密码：", TFieldKind::Password, 16},
//       {"tzreoje", "a_zreoje", "抹零金额：", TFieldKind::Number, 2},
//   };
//   class TF_Thing_Add : public TEditDialog {
//       TF_Thing_Add(QWidget* p) : TEditDialog({"F_Thing_Add", "增加", "信息", kFields}, p) {}
//       TOutcome save(const TRecord& values) override { return addThing(values); }
//   };
#include "core/db/sqlquery.h"
#include "forms/formkit.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QFormLayout;
class QGroupBox;
class QPushButton;
class QWidget;

enum class TFieldKind
{
    Text,     // QLineEdit: the text as typed
    Password, // QLineEdit, masked
    Number,   // QDoubleSpinBox without arrows: a double; length = decimals
    Check,    // QCheckBox (or a radio button a window laid out): 1 or 0; the caption is the box's text
    Choice,   // QComboBox of fixed items: the item number
    Keyed,    // QComboBox filled by the window with keyed items (core/ui/keyedcombo.h): the key
    Date,     // TDateEdit: "yyyy-MM-dd"
    Memo,     // QTextEdit: plain text
    Currency  // TCurrencyEdit (core/ui/columnformat.h): a double kept whole, shown through the
              // window's money or quantity format; length = decimals until the format is applied
};

struct TField
{
    QString name;    // objectName of the control
    QString column;  // column it loads from and stores to; "" = neither (the window reads it)
    QString caption; // label before it ("用户名称："); a check box's own text
    TFieldKind kind = TFieldKind::Text;
    int length = 0;        // most characters of a text (0 = any); decimals of a number
    bool filtered = false; // the typed-character filter (widgets/typedfilter.h)
    bool required = false; // an empty value refuses the save
    QString requiredText;  // the refusal; "" = the caption without its colon + "必须填写！"
    QStringList items;     // the items of a Choice
    double minimum = 0;    // range of a Number (both 0: any)
    double maximum = 0;
    QString prefix;        // shown before a Number ("￥")
};

class TFieldTable
{
public:
    TFieldTable() = default;
    explicit TFieldTable(const QList<TField>& fields) : m_fields(fields) {}

    const QList<TField>& fields() const { return m_fields; }
    const TField* field(const QString& name) const;

    // Creates every control as a child of parent; with a form layout, one labelled row each
    // (a check box in the field column without a label).
    void build(QWidget* parent, QFormLayout* form = nullptr);
    // Takes the controls a window laid out itself, found under root by their names.
    void bind(QWidget* root);
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    template <typename W>
    W* control(const QString& name) const { return qobject_cast<W*>(m_controls.value(name)); }

    // Fills the controls of the fields with a column from the record (a column missing from
    // the record leaves its control alone).
    void load(const TRecord& record);
    // The values of the fields with a column, in the table's order.
    TRecord store() const;
    // A control's value as store() gives it, whether or not it has a column.
    QVariant value(const QString& name) const;
    void setValue(const QString& name, const QVariant& v);
    // The first required field that is empty (its refusal), else ok.
    TOutcome checkRequired() const;

private:
    QList<TField> m_fields;
    QHash<QString, QWidget*> m_controls;
};

// What an edit dialog is.
struct TEditSpec
{
    QString objectName;
    QString caption;
    QString groupCaption; // the frame around the fields ("" = none)
    QList<TField> fields;
};

// An edit dialog: the fields in a framed form, 确定(F5) / 取消(Esc) below, Enter moving on to the
// next field. 确定 checks the required fields and runs save(); a refusal is shown, the focus goes
// to the field it names and the dialog stays open; success closes it.
class TEditDialog : public QDialog
{
    Q_OBJECT
public:
    // true when saved and closed
    bool saveValue();
    TFieldTable& fields() { return m_fields; }

protected:
    TEditDialog(const TEditSpec& spec, QWidget* parent);
    // Writes the values (through a core function); a refusal keeps the dialog open.
    virtual TOutcome save(const TRecord& values) = 0;

    TFieldTable m_fields;
    QGroupBox* m_group = nullptr;
    QFormLayout* m_form = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
