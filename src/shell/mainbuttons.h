#pragma once
// The buttons of the main window: where each sits, what it shows, which role rights guard it,
// the text of its refusal and the module entry it opens. The window is built from this table
// and dispatches every click through it.
#include <QList>
#include <QString>

// One rights test: granted when any one of the positions of the column is granted.
struct TRightTest
{
    QString column;
    QList<int> positions;
};

struct TMainButton
{
    QString objectName;      // the button's objectName (and its module entry, unless target is set)
    int panel = 0;           // 1..6 module panels, 0 the top bar
    QString group;           // heading of the group of the panel's centre area; "" = right strip
    QString caption;         // text shown with the picture
    QString icon;            // picture under :/icons/
    QList<TRightTest> tests; // all must pass, in this order; none = no rights test
    QString refusal;         // "采购入库！": shown after "您没有权限进行"
    QString target;          // module entry opened; "" = the entry of objectName
    bool setsMenuOpen = false; // sets the hand-off slot menuOpen to "0" before opening
    bool large = false;      // the stock-query picture of a panel

    QString moduleKey() const { return target.isEmpty() ? objectName : target; }
};

// Every button of the six panels and of the top bar, in the order they are laid out.
const QList<TMainButton>& mainButtons();
const TMainButton* findMainButton(const QString& objectName);

// Captions of the six panel buttons menu1_btn .. menu6_btn.
QString panelCaption(int panel);
QString panelIcon(int panel);

// The refusal "您没有权限进行" + text.
QString refusalText(const QString& refusal);
// What a button says when no module window has been registered for it yet.
QString notAvailableText(const QString& caption);

// Runs the rights tests of the button for the logged-in role; true when all pass.
bool buttonAllowed(const TMainButton& button);
