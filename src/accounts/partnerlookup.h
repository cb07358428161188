#pragma once
// The partner box of the receivables and payables windows: the box (customers "tKhName1",
// suppliers "tkey"), its browse button "btnGhsSele" and the panel that floats below it with the
// enabled partners ("RzPanel_Kh" / "RzPanel_Ghs1", 确定(F5) and 退出(Esc)). Every key typed in the
// box narrows the panel and shows it; 确定 or a double click takes the partner (its code goes
// into the hand-off slot kh_sn or ghs_sn) and runs the window's search. While the panel shows,
// F5 takes and Esc hides it; otherwise Esc closes the window.
#include "core/basicdata/partners.h"

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;
class TGrid;
class TPartnerPanel;

class TPartnerLookup : public QObject
{
    Q_OBJECT
public:
    TPartnerLookup(QWidget* window, TPartnerKind kind, std::function<void()> search);

    // At the window's activation: the slot cleared, the box emptied, the panel hidden, the
    // enabled partners read again.
    void reset();
    // The box holds a name: the list is narrowed to the partner last taken (whatever the box says).
    bool narrowed() const;
    // The partner last taken from the panel ("" when none since the activation).
    QString partnerSn() const;
    // The name last taken from the panel.
    QString partnerName() const { return m_name; }
    QString boxText() const;

    void showPanel();   // btnGhsSeleClick: the whole list
    void boxKeyUp();    // narrows the panel to the box's text and shows it
    void takePartner(); // 确定(F5)
    void hidePanel();   // 退出(Esc)
    bool panelShown() const;

    QLineEdit* box() const { return m_box; }
    QPushButton* browseButton() const { return m_browse; }
    TGrid* panelGrid() const;

private:
    QString& slot() const;

    QWidget* m_window;
    TPartnerKind m_kind;
    std::function<void()> m_search;
    QLineEdit* m_box = nullptr;
    QPushButton* m_browse = nullptr;
    TPartnerPanel* m_panel = nullptr;
    QString m_name;
};
