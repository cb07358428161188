/*
 * Holds the shared result display and the one-name edit dialog that the basic data windows
 * subclass. The constructor builds a labelled box and the 保存 and 退出 buttons from a Spec. 保存 calls
 * the virtual save(), and only an ok result closes the dialog through accept.
 */
#include "basicdata/namedialog.h"

#include "core/common/prompt.h"
#include "forms/formkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The message is shown only for a refusal that carries one. The return value is r.ok either way,
// so a silent stop returns false with nothing shown.
bool showBasicResult(const TBasicResult& r)
{
    if (r.refusedWithMessage())
        showMsg(r.message);
    return r.ok;
}

TNameDialog::TNameDialog(const Spec& spec, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.caption);
    m_edit = namedEdit(this, spec.editName, spec.maxLength);
    if (spec.filtered)
        filterTypedChars(m_edit);
    m_edit->setText(text);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(spec.label, this));
    row->addWidget(m_edit, 1);
    QPushButton* btnSave = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("保存(F5)"));
    QPushButton* btnExit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnExit);
    m_root = new QVBoxLayout(this);
    m_root->addLayout(row);
    m_root->addLayout(bottom);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    bindSaveKey(this, btnSave);
    bindEscClose(this);
    setEnterKey(this, TEnterKey::NextField);
    applyFormFont(this);
    // The width comes from the spec and the height from the layout's size hint, keeping the dialog
    // one row high.
    resize(spec.width, sizeHint().height());
}

QString TNameDialog::text() const
{
    return m_edit->text();
}

// A refused save leaves the dialog open with the typed text, so the user can correct it and save
// again.
bool TNameDialog::btnSaveClick()
{
    if (!showBasicResult(save()))
        return false;
    accept();
    return true;
}
