#pragma once
// Function keys of the windows: F5 saves or confirms, Esc cancels or closes, F2 searches or adds
// goods, F8 adds, F9 modifies (F3, F4, F6 where a window says so). A window sees these keys
// before its controls do, so they work wherever the focus is in it, also in a grid or an edit.
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QKeyEvent;
class QPoint;
class QWidget;

class TKeyPreview : public QObject
{
    Q_OBJECT
public:
    // One per form (a window, or a page inside one); keys pressed in it or in any control of
    // it come here first. A dialog the form opens is a window of its own with its own keys.
    static TKeyPreview* of(QWidget* window);

    // The key runs the action. A key bound again replaces the earlier action.
    void bind(int key, std::function<void()> action);
    // The key clicks the button, only while it is visible and enabled (as a mouse click would).
    void bind(int key, QAbstractButton* button);
    void unbind(int key);
    bool isBound(int key) const;
    // Esc closes the window (QWidget::close, so the window's close checks run).
    void bindEscClose();

    // Runs what the key is bound to; false when it is bound to nothing or the button is off.
    bool press(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TKeyPreview(QWidget* window);
    QWidget* m_window;
    QHash<int, std::function<bool()>> m_actions;
};

// Short forms for the usual keys.
inline void bindSaveKey(QWidget* window, QAbstractButton* button) { TKeyPreview::of(window)->bind(Qt::Key_F5, button); }
inline void bindEscClose(QWidget* window) { TKeyPreview::of(window)->bindEscClose(); }

// The keys that open a list's or a tree's popup menu without the mouse: the menu key and
// Shift+F10. The menu opens below the current row (the view's top left when there is none).
bool isContextMenuKey(const QKeyEvent* e);
// How the hints name them.
inline const QString kContextMenuKeys = QStringLiteral("菜单键或Shift+F10");
QPoint contextMenuPoint(const QAbstractItemView* view);

// A chooser opened from its box (the "…" beside a partner, colour, department or path box): F4
// or Alt+Down in the box opens it as a click on its button would, and the hints of the box and
// the button name the keys. AltDownOnly where the window gives F4 to something else. A combo
// box keeps Alt+Down for dropping its own list down, as everywhere: there F4 alone opens the
// chooser, and the hint says which key does what.
enum class TChooserKeys
{
    F4AndAltDown,
    AltDownOnly,
    F4Only
};
// (The button becomes a chooser button, see below.)
void bindChooserKey(QWidget* box, QAbstractButton* chooser, TChooserKeys keys = TChooserKeys::F4AndAltDown);
void bindChooserKey(QWidget* box, std::function<void()> open, TChooserKeys keys = TChooserKeys::F4AndAltDown);
// A chooser's button: its box opens it from the keys, so Tab goes from the box on to the next
// field, never to the button; a click opens it as before.
void makeChooserButton(QAbstractButton* chooser);
// "F4或Alt+↓" / "Alt+↓" / "F4": the keys as the hints name them.
QString chooserKeyText(TChooserKeys keys = TChooserKeys::F4AndAltDown);

// The list of an open chooser driven from the field that filters it (its search field, or the
// box typed into): while active() holds, Down, Up, PageDown and PageUp move the list's current
// row, visibly, and the typing stays in the field; Enter runs take (when one is given).
void bindChooserListKeys(QWidget* field, QAbstractItemView* list, std::function<bool()> active,
                         std::function<void()> take = {});
// Whether the key is one that bindChooserListKeys gives to the list.
bool isChooserListKey(const QKeyEvent* e);

// A button that opens something, reached with Tab: Enter (also the keypad's) clicks it as Space
// does.
void clickOnEnter(QAbstractButton* button);

// Shows the key that clicks a button on its face, after its caption (which stays as it is), as
// the windows whose captions carry "(F8)" show theirs.
void showKeyOnButton(QAbstractButton* button, int key);
