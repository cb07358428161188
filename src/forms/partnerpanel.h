#pragma once
// The partner panel of the statistics and statement windows: a frame that floats over the window
// below a partner box, with the partner grid and its 确定(F5) and 退出(Esc) buttons. Typing in the
// box narrows the grid to the text and shows the panel (the window's own keys do not), its first
// row current; Down and Up in the box move the panel's row, Enter there (unless the window
// searches with it), 确定 or a double-click reports the chosen row; 退出 hides it.
#include <QFrame>
#include <QSize>
#include <QStringList>

class QLineEdit;
class QPushButton;
class TGrid;

struct TPartnerPanelNames
{
    QString panel; // RzPanel_Ghs
    QString grid;  // cxGridGhs
    QString ok;    // btnGhs2OK
    QString exit;  // btnGhs2Exit
};

class TPartnerPanel : public QFrame
{
    Q_OBJECT
public:
    // host: the window the panel floats over; box: the partner box it opens below.
    TPartnerPanel(QWidget* host, QLineEdit* box, const TPartnerPanelNames& names, QSize minimum = {200, 120});

    TGrid* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    // The fields the typed text is looked for in (any of them contains it).
    void setFilterFields(const QStringList& fields) { m_fields = fields; }
    // Enter in the box searches (the panel stays as it is) instead of narrowing the panel.
    void setEnterSearches(bool on) { m_enterSearches = on; }

    // Shows the panel below the box (at most 620 by 300).
    void popup();
    // Narrows the grid to the box's text and shows the panel.
    void narrow();
    // The button beside the box (or F4 / Alt+Down in it): the panel shown with its first row
    // current and the keys left in the box, its text selected, so that typing replaces it and
    // narrows the panel while the arrows move the row.
    void choose();

signals:
    // 确定 or a double-click with a row current.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    TGrid* m_grid;
    QPushButton* m_ok;
    QStringList m_fields;
    QSize m_minimum;
    bool m_enterSearches = false;
    bool m_tookWithEnter = false;
};
