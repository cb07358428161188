#pragma once
// The main window: top bar, six module panels chosen from the left bar, status bar. Every
// module button runs its rights tests and opens its module window modally (or refuses); the
// timers do the work after login, the timed backup and the daily mail.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class DbError;
class QBoxLayout;
class QButtonGroup;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QWindow;
class TBackupTimer;
class TF_Login;
struct TMainButton;
struct TModuleEntry;

// A module window's place and size, kept under a key (operator/button) in Layout/windows.ini.
void restoreWindowPlace(QWidget* w, const QString& key);
void saveWindowPlace(const QWidget* w, const QString& key);

class TF_MainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_MainForm(QWidget* parent = nullptr);
    ~TF_MainForm() override;

    // The first showing: caption, the skin of the first stored row, the first login, then the
    // activation work. Returns false when the login was cancelled (the program ends). A note
    // (what the first start made) is shown before the login.
    bool formShow(const QString& note = {});
    // The activation work: panel 1, parameters and company reloaded, hand-off slots cleared,
    // caption, timers armed. Runs after the first login and when the window regains the focus
    // from a non-modal window of the program; never on the return from a modal window.
    void formActivate();

    void showPanel(int panel);
    // The focus on the panel's first button (Alt+letter of the panel).
    void focusPanel(int panel);
    int currentPanel() const { return m_panel; }

    // What a click on the named button does (the buttons call it; so may tests).
    void buttonClick(const QString& objectName);
    // Change of operator (top bar).
    void changeOperator();
    // After a window ended the session (its operator or data are gone): the login as at start;
    // cancelling it asks the exit question and leaves the program as its exit does (No shows the
    // login again). Returns true when someone logged in.
    bool loginAgain();
    // F1, F2 and the help button.
    void openHelpPage(const QString& file);
    void lockScreen();

    // One backup of the logged-in set into the stored folder, then pruning; a failed copy is
    // reported. Returns true when a copy was made.
    bool backupDatabase();
    void deleteBackupFiles(const QString& folder);

    // The end of the desktop session (SIGTERM, SIGHUP) or Ctrl+C: every open window and question
    // of the program closes as if cancelled, nothing more is asked (a question answers No, a
    // message only goes to the error output), and the program ends (programEnding). No backup
    // at exit: the desktop does not wait for one.
    void endBySignal();

    // Timers of the main window.
    QTimer* timer1() { return &m_timer1; }
    TBackupTimer* timerBackUp() { return m_timerBackUp; }
    QTimer* timeremail() { return &m_timeremail; }
    void timer1Timer();
    void timerBackUpTimer();
    void timeremailTimer();

    // The kept module window of a button's entry (nullptr when none is alive).
    QWidget* keptWindow(const QString& moduleKey) const;
    // True while a module window, dialog or question of the main window is open.
    bool inModal() const { return m_modalDepth > 0; }
    int activationCount() const { return m_activations; }

    // Status panes after a login.
    void updateStatusPanes();
    // Every caption that names the company, the account set or the operator (title bar, header,
    // status panes) as they are now.
    void updateCaptions();
    // After a module window closed: reloadSettings (the window may have changed the parameters,
    // the company, or renamed the operator or the set in use). No activation: the hand-off slots stay.
    void refreshAfterModule();
    // Panel 1, the company and the parameters as stored now, the font, the captions and the
    // timers; false when the parameters could not be read and the program ends.
    bool reloadSettings();

signals:
    // The program ends now (the exit question was answered Yes, or the first login cancelled).
    void programEnding();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildUi();
    QWidget* buildTopBar();
    QWidget* buildLeftBar();
    QWidget* buildPanel(int panel);
    QWidget* buildFoot();
    QToolButton* makeTile(const TMainButton& b);
    QToolButton* makeShortcut(const TMainButton& b);
    QSize tileSize() const;
    QToolButton* makeTopButton(const TMainButton& b);
    QToolButton* makeButton(const TMainButton& b, QWidget* parent, const QSize& iconSize, Qt::ToolButtonStyle style);

    void openModule(const TMainButton& b);
    void applyFontSize();
    void runModal(QWidget* w);
    void afterLogin();
    void endProgram();
    // What every exit of a logged-in program does after the question: the log entry "退出系统"
    // and the backup at exit when it is asked for.
    void leaveProgram();
    void updateClock();
    void focusWindowChanged(QWindow* w);
    bool handleError(const DbError& error);

    QFrame* RzPanel_Top = nullptr;
    QFrame* RzPanel_Left = nullptr;
    QFrame* RzPanel_Foot = nullptr;
    QList<QFrame*> m_panels;
    QStackedWidget* m_stack = nullptr;
    QButtonGroup* m_menuButtons = nullptr;
    QLabel* appTitle = nullptr;
    QLabel* homeUrl = nullptr;
    QLabel* homeUrl_Left = nullptr;
    QLabel* RzStatusPane_Rj = nullptr;
    QLabel* RzStatusPane_Admin = nullptr;
    QLabel* RzStatusPane_Time = nullptr;
    QLabel* RzStatusPane_Btns = nullptr;
    QLabel* RzStatusPane_Help = nullptr;

    QTimer m_timer1;
    TBackupTimer* m_timerBackUp = nullptr;
    QTimer m_timeremail;
    // When the daily mail was last tried: a mail that failed (server unreachable) is tried again
    // an hour later at the earliest, not at every activation, since each try blocks the window.
    QDateTime m_mailTriedAt;
    QTimer m_clock;

    QHash<QString, QPointer<QWidget>> m_kept;
    QPointer<TF_Login> m_login;
    int m_panel = 0;
    int m_modalDepth = 0;
    int m_activations = 0;
    bool m_shown = false;
    bool m_ending = false;
    bool m_focusFromNonModal = false;
    bool m_relogging = false;
    bool m_compact = false; // small screen: smaller tiles, stock picture over the shortcuts
    // The stock picture of a panel beside the tiles, and where it goes over the shortcuts when
    // the screen is too narrow for it beside them.
    struct TStockPlace
    {
        QWidget* card = nullptr;
        QBoxLayout* beside = nullptr;
        QBoxLayout* over = nullptr; // over the shortcuts' strip
        QWidget* strip = nullptr;
    };
    QList<TStockPlace> m_stockPlaces;
    QScrollArea* m_scroll = nullptr;
    void fitPanelsToScreen(int screenWidth);
};

// The form variable of the main window (nullptr when there is none).
TF_MainForm* F_MainForm();
