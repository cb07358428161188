/*
 * Builds, on a host window, the partner box, its browse button and a TPartnerPanel whose grid
 * shows the data module's Q_Khxx or Q_Ghsxx query. The kind chosen at construction picks every
 * object name, column prefix and hand-off slot. In this file only takePartner fills the slot and
 * the name, from the panel's current row, before it hides the panel and runs the window's search.
 * reset empties them again at each activation.
 */
#include "accounts/partnerlookup.h"

#include "core/documents/receivables.h"
#include "core/admin/session.h"
#include "forms/formkit.h"
#include "forms/partnerpanel.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"

#include <QLineEdit>
#include <QPushButton>

// The lookup is a QObject child of the window, so it is destroyed with it. The search callback may
// be empty, and takePartner checks for that before calling it.
TPartnerLookup::TPartnerLookup(QWidget* window, TPartnerKind kind, std::function<void()> search)
    : QObject(window), m_window(window), m_kind(kind), m_search(std::move(search))
{
    const bool customer = kind == TPartnerKind::Customer;
    m_box = namedEdit(window, customer ? QStringLiteral("tKhName1") : QStringLiteral("tkey"), 64);
    m_box->setToolTip(QStringLiteral("回车键开始查询"));
    m_box->setMinimumWidth(150);
    filterTypedChars(m_box);
    m_browse = namedButton(window, QStringLiteral("btnGhsSele"), QString::fromUtf8(kBrowseSign));
    makeSmallButton(m_browse);

    m_panel = new TPartnerPanel(window, m_box,
                                customer ? TPartnerPanelNames{QStringLiteral("RzPanel_Kh"), QStringLiteral("cxGridKh"),
                                                              QStringLiteral("btnKhOK"), QStringLiteral("btnKhExit")}
                                         : TPartnerPanelNames{QStringLiteral("RzPanel_Ghs1"), QStringLiteral("cxGridGhs1"),
                                                              QStringLiteral("btnGhs1OK"), QStringLiteral("btnGhs1Exit")},
                                {240, 140});
    TGrid* grid = m_panel->grid();
    // takePartner builds the same prefix to read p + "sn" and p + "name" back. For a customer
    // these are kh_sn and kh_name; for a supplier they are ghs_sn and ghs_name.
    const QString p = customer ? QStringLiteral("kh_") : QStringLiteral("ghs_");
    grid->addColumn(p + QStringLiteral("sn"), QStringLiteral("编号"), 70);
    grid->addColumn(p + QStringLiteral("name"), customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 180);
    grid->addColumn(p + QStringLiteral("lxr"), QStringLiteral("联系人"), 70);
    grid->addColumn(p + QStringLiteral("tele"), QStringLiteral("联系电话"), 100);
    grid->addColumn(p + QStringLiteral("address"), QStringLiteral("联系地址"), 160);
    grid->setModel(F_DataModule()->query(customer ? QStringLiteral("Q_Khxx") : QStringLiteral("Q_Ghsxx")));
    // customers are found by name or short code, suppliers also by their code
    m_panel->setFilterFields(customer ? QStringList{QStringLiteral("kh_name"), QStringLiteral("kh_jm")}
                                      : QStringList{QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"),
                                                    QStringLiteral("ghs_sn")});
    // Enter in the box is the window's search
    m_panel->setEnterSearches(true);

    connect(m_browse, &QPushButton::clicked, this, &TPartnerLookup::showPanel);
    bindChooserKey(m_box, m_browse);
    connect(m_panel, &TPartnerPanel::chosen, this, &TPartnerLookup::takePartner);
    TKeyPreview* keys = TKeyPreview::of(window);
    keys->bind(Qt::Key_F5, m_panel->okButton()); // only while the panel shows
    // While the panel is open, the first Esc only hides it and a second Esc closes the window.
    keys->bind(Qt::Key_Escape, [this] {
        if (panelShown())
            hidePanel();
        else
            m_window->close();
    });
}

// Returns a reference into the global gHandOff rather than into a member, which is why a const
// method can hand out a writable string. reset and takePartner write through it.
QString& TPartnerLookup::slot() const
{
    return m_kind == TPartnerKind::Customer ? gHandOff.kh_sn : gHandOff.ghs_sn;
}

TGrid* TPartnerLookup::panelGrid() const
{
    return m_panel->grid();
}

void TPartnerLookup::reset()
{
    slot().clear();
    m_name.clear();
    m_box->clear();
    m_panel->hide();
    m_panel->grid()->clearFilter();
    openRegPartners(m_kind);
}

// For example, after taking partner "0012" and then typing "abc", narrowed() is true while
// partnerSn() is still "0012".
bool TPartnerLookup::narrowed() const
{
    return !m_box->text().trimmed().isEmpty();
}

QString TPartnerLookup::partnerSn() const
{
    return slot();
}

QString TPartnerLookup::boxText() const
{
    return m_box->text().trimmed();
}

// The filter is cleared first, so the browse button shows every partner whatever the box holds.
void TPartnerLookup::showPanel()
{
    m_panel->grid()->clearFilter();
    m_panel->choose();
}

void TPartnerLookup::boxKeyUp()
{
    m_panel->narrow();
}

// With no current row nothing changes: the slot, the name and the box keep their values and the
// search does not run.
void TPartnerLookup::takePartner()
{
    TGrid* grid = m_panel->grid();
    if (grid->currentRow() < 0)
        return;
    const QString p = m_kind == TPartnerKind::Customer ? QStringLiteral("kh_") : QStringLiteral("ghs_");
    slot() = grid->currentText(p + QStringLiteral("sn"));
    m_name = grid->currentText(p + QStringLiteral("name"));
    m_box->setText(m_name);
    m_panel->hide();
    if (m_search)
        m_search();
}

void TPartnerLookup::hidePanel()
{
    m_panel->hide();
}

bool TPartnerLookup::panelShown() const
{
    return !m_panel->isHidden();
}
