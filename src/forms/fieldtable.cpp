/*
 * Builds, binds, fills, reads and checks the controls of a field table, and runs the edit dialog
 * that sits on one. makeControl turns each TField into a widget of its kind, named after the
 * field. TFieldTable keeps each control by name in m_controls, and value and setValue convert
 * between a control and a QVariant by the field's kind; load, store and checkRequired all go
 * through them. build or bind must run first: until then m_controls is empty and these calls do
 * nothing. TEditDialog builds its table into a form, and OK runs checkRequired and then the
 * subclass's save on store()'s record.
 */
#include "forms/fieldtable.h"

#include "core/common/prompt.h"
#include "core/ui/columnformat.h"
#include "core/ui/keyedcombo.h"
#include "widgets/dateedit.h"
#include "widgets/typedfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace {

QWidget* makeControl(const TField& f, QWidget* parent)
{
    QWidget* w = nullptr;
    // w is dereferenced after the switch, so each TFieldKind needs a case here.
    switch (f.kind) {
    case TFieldKind::Text:
    case TFieldKind::Password: {
        auto* e = namedEdit(parent, f.name, f.length, f.kind == TFieldKind::Password);
        if (f.filtered)
            installTypedCharFilter(e);
        w = e;
        break;
    }
    case TFieldKind::Number: {
        auto* n = new QDoubleSpinBox(parent);
        n->setDecimals(f.length);
        // Both bounds at 0 mean unbounded: minimum 0 and maximum 0 give ±1e12, while 0 and 100
        // give 0..100.
        if (f.minimum != 0 || f.maximum != 0)
            n->setRange(f.minimum, f.maximum);
        else
            n->setRange(-1e12, 1e12);
        n->setPrefix(f.prefix);
        n->setGroupSeparatorShown(true);
        n->setButtonSymbols(QAbstractSpinBox::NoButtons);
        w = n;
        break;
    }
    case TFieldKind::Check:
        // The caption becomes the box's own text, which is why build gives a check box no form
        // label.
        w = new QCheckBox(f.caption, parent);
        break;
    case TFieldKind::Choice: {
        auto* c = new QComboBox(parent);
        c->addItems(f.items);
        w = c;
        break;
    }
    case TFieldKind::Keyed:
        // A Keyed combo starts empty; the window fills it with keyed items before setValue can
        // select one.
        w = new QComboBox(parent);
        break;
    case TFieldKind::Date:
        w = new TDateEdit(parent);
        break;
    case TFieldKind::Memo:
        w = new QTextEdit(parent);
        static_cast<QTextEdit*>(w)->setAcceptRichText(false);
        break;
    case TFieldKind::Currency: {
        auto* c = new TCurrencyEdit(parent);
        c->setDecimalPlaces(f.length);
        w = c;
        break;
    }
    }
    w->setObjectName(f.name);
    return w;
}

} // namespace

const TField* TFieldTable::field(const QString& name) const
{
    // Linear search. With duplicate names the first field wins, and the pointer stays valid only
    // while m_fields is unchanged.
    for (const TField& f : m_fields) {
        if (f.name == name)
            return &f;
    }
    return nullptr;
}

void TFieldTable::build(QWidget* parent, QFormLayout* form)
{
    for (const TField& f : m_fields) {
        QWidget* w = makeControl(f, parent);
        // A duplicate field name replaces the earlier control in m_controls.
        m_controls.insert(f.name, w);
        if (!form)
            continue;
        if (f.kind == TFieldKind::Check)
            form->addRow(QString(), w);
        else
            form->addRow(f.caption, w);
    }
}

void TFieldTable::bind(QWidget* root)
{
    for (const TField& f : m_fields) {
        // Fields with no matching child stay out of m_controls, so value returns an empty QVariant
        // for them and store skips them.
        if (QWidget* w = root->findChild<QWidget*>(f.name))
            m_controls.insert(f.name, w);
    }
}

QVariant TFieldTable::value(const QString& name) const
{
    const TField* f = field(name);
    QWidget* w = m_controls.value(name);
    if (!f || !w)
        return {};
    switch (f->kind) {
    case TFieldKind::Text:
    case TFieldKind::Password:
        return static_cast<QLineEdit*>(w)->text();
    case TFieldKind::Number:
        return static_cast<QDoubleSpinBox*>(w)->value();
    case TFieldKind::Check:
        // The cast to QAbstractButton lets a radio button that a window laid out itself serve as a
        // Check field.
        return static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0;
    case TFieldKind::Choice:
        return static_cast<QComboBox*>(w)->currentIndex();
    case TFieldKind::Keyed: {
        auto* c = static_cast<QComboBox*>(w);
        return getComboKey(c, c->currentIndex());
    }
    case TFieldKind::Date:
        return static_cast<TDateEdit*>(w)->dateText();
    case TFieldKind::Memo:
        return static_cast<QTextEdit*>(w)->toPlainText();
    case TFieldKind::Currency:
        return static_cast<TCurrencyEdit*>(w)->value();
    }
    return {};
}

void TFieldTable::setValue(const QString& name, const QVariant& v)
{
    const TField* f = field(name);
    QWidget* w = m_controls.value(name);
    if (!f || !w)
        return;
    switch (f->kind) {
    case TFieldKind::Text:
    case TFieldKind::Password:
        static_cast<QLineEdit*>(w)->setText(variantText(v));
        break;
    case TFieldKind::Number:
        static_cast<QDoubleSpinBox*>(w)->setValue(v.toDouble());
        break;
    case TFieldKind::Check:
        static_cast<QAbstractButton*>(w)->setChecked(fromSql<bool>(v));
        break;
    case TFieldKind::Choice: {
        auto* c = static_cast<QComboBox*>(w);
        const int i = fromSql<int>(v);
        // An index outside the items selects the first item: with 3 items, a value of 5 selects 0.
        c->setCurrentIndex(i >= 0 && i < c->count() ? i : 0);
        break;
    }
    case TFieldKind::Keyed: {
        auto* c = static_cast<QComboBox*>(w);
        const QString key = variantText(v);
        // Without a matching key the first item is selected (-1 when the combo is empty); if
        // several items share the key, the last one wins.
        int select = c->count() > 0 ? 0 : -1;
        for (int i = 0; i < c->count(); ++i) {
            if (getComboKey(c, i) == key)
                select = i;
        }
        c->setCurrentIndex(select);
        break;
    }
    case TFieldKind::Date:
        static_cast<TDateEdit*>(w)->setDateText(variantText(v));
        break;
    case TFieldKind::Memo:
        static_cast<QTextEdit*>(w)->setPlainText(variantText(v));
        break;
    case TFieldKind::Currency:
        static_cast<TCurrencyEdit*>(w)->setValue(v.toDouble());
        break;
    }
}

void TFieldTable::load(const TRecord& record)
{
    for (const TField& f : m_fields) {
        // Only fields with a column that the record holds are set; the other controls keep their
        // values.
        if (!f.column.isEmpty() && record.has(f.column))
            setValue(f.name, record.value(f.column));
    }
}

TRecord TFieldTable::store() const
{
    TRecord r;
    for (const TField& f : m_fields) {
        if (!f.column.isEmpty() && m_controls.contains(f.name))
            r.set(f.column, value(f.name));
    }
    return r;
}

TOutcome TFieldTable::checkRequired() const
{
    for (const TField& f : m_fields) {
        if (!f.required || !m_controls.contains(f.name))
            continue;
        // A value counts as filled when its text, trimmed, is not empty.
        if (!variantText(value(f.name)).trimmed().isEmpty())
            continue;
        if (!f.requiredText.isEmpty())
            return TOutcome::refused(f.requiredText);
        QString name = f.caption;
        // Both the full-width and the ASCII colon are dropped: "用户名称：" gives "用户名称必须填写！".
        if (name.endsWith(QStringLiteral("：")) || name.endsWith(QLatin1Char(':')))
            name.chop(1);
        return TOutcome::refused(name + QStringLiteral("必须填写！"));
    }
    return TOutcome::ok();
}

// ---------------------------------------------------------------------------------------------

TEditDialog::TEditDialog(const TEditSpec& spec, QWidget* parent) : QDialog(parent), m_fields(spec.fields)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);
    applyFormFont(this);

    // The controls are built as children of the group box when a group caption is given, and of
    // the dialog otherwise.
    QWidget* frame = this;
    if (!spec.groupCaption.isEmpty()) {
        m_group = new QGroupBox(spec.groupCaption, this);
        frame = m_group;
    }
    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setVerticalSpacing(9);
    m_fields.build(frame, m_form);

    const TOkCancelRow buttons = okCancelRow(this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, [this] { saveValue(); });

    auto* root = new QVBoxLayout(this);
    if (m_group) {
        // The form goes into the group box only after build has added its rows.
        m_group->setLayout(m_form);
        root->addWidget(m_group);
    } else {
        root->addLayout(m_form);
    }
    root->addLayout(buttons.row);
    setEnterKey(this, TEnterKey::NextField);
}

bool TEditDialog::saveValue()
{
    // save runs only when every required field is filled, and it receives store()'s record.
    TOutcome result = m_fields.checkRequired();
    if (result)
        result = save(m_fields.store());
    if (!result) {
        showMsg(result.reason());
        // on to the field the message names, to mend it
        focusFieldNamedIn(this, result.reason());
        // The dialog stays open so the field can be corrected.
        return false;
    }
    accept();
    return true;
}
