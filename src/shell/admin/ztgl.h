#pragma once
// Account sets ("帐套管理"): the list of registered sets with their add, modify, delete, backup
// and restore dialogs. The registry connection is open while the window is; the account
// connection stays on the set in use throughout (copies are consistent database copies that
// need no closed file, and the main window's timers may read the database meanwhile).
#include "core/admin/accountsets.h"
#include "core/admin/movebooks.h"
#include "core/admin/serversets.h"
#include "forms/fieldtable.h"
#include "forms/listwindow.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QProgressDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSqlQueryModel;
class QToolButton;
class TGrid;

class TF_Ztgl : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget* parent = nullptr);
    ~TF_Ztgl() override;

    // Font of the parameters, registry connected, list read again (at opening and after each
    // dialog).
    void formActivate() override;
    void reloadList() { reread(); }
    // The set of the current row (none for an empty list).
    std::optional<TAccountSet> currentSet() const;
    bool selectSet(const QString& sn);

    // What the buttons do.
    void addClick() { btnAddClick(); }
    void modiClick() { btnModiClick(); }
    void deleClick() { btnDeleClick(); }
    void backUpClick();
    void restoreClick();
    // The sets on a database server: register one that is there, create one there, move the
    // current set onto a server or back into a file (with the progress dialog).
    void registerClick();
    void serverAddClick();
    void toServerClick();
    void toFileClick();
    // The progress dialog of the last move (nullptr before the first); it stays, hidden, with
    // the figures it reached.
    QProgressDialog* moveProgress() const { return m_progress; }
    // A progress handler for a move: shows the dialog and moves it table by table.
    TCopyProgress moveProgressHandler(const QString& label);

protected:
    QVariant addRow() override;
    void modifyRow() override;
    TOutcome deleteRefusal() override;
    void deleteRow() override;
    void done(int r) override;

private:
    void formClose();
    void afterMove(const TAccountSetResult& r, const QString& sn);
    bool m_closed = false;
    QProgressDialog* m_progress = nullptr;
};

// The name and note of a set, shared by "建立新帐套" and "修改帐套".
class TZtglSetDialog : public TEditDialog
{
    Q_OBJECT
protected:
    TZtglSetDialog(const QString& objectName, const QString& caption, bool withDefault, QWidget* parent);
};

// "建立新帐套"
class TF_Ztgl_Add : public TZtglSetDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_Add(QWidget* parent = nullptr);
    QString createdSn() const { return m_sn; }

protected:
    TOutcome save(const TRecord& values) override;

private:
    QString m_sn;
};

// "修改帐套"
class TF_Ztgl_Modi : public TZtglSetDialog
{
    Q_OBJECT
public:
    TF_Ztgl_Modi(const TAccountSet& set, QWidget* parent = nullptr);

protected:
    TOutcome save(const TRecord& values) override;

private:
    TAccountSet m_set;
};

// The shared shape of "帐套数据备份到文件" and "从备份文件恢复帐套数据".
class TZtglFileDialog : public QDialog
{
    Q_OBJECT
public:
    TZtglFileDialog(const TAccountSet& set, bool restore, QWidget* parent);
    // OK: true when the copy was made (the dialog then closes).
    bool okClick();
    int progress() const;

protected:
    virtual void chooseLocation() = 0;
    virtual bool run(const QString& path) = 0;
    QLineEdit* tPath = nullptr;
    TAccountSet m_set;

private:
    QProgressBar* m_progress = nullptr;
    QTimer Timer1;
    bool m_restore;
};

class TF_Ztgl_BackUp : public TZtglFileDialog
{
    Q_OBJECT
public:
    TF_Ztgl_BackUp(const TAccountSet& set, QWidget* parent = nullptr);
    QString lastFile() const { return m_file; }

protected:
    void chooseLocation() override;
    bool run(const QString& path) override;

private:
    QString m_file;
};

class TF_Ztgl_Restore : public TZtglFileDialog
{
    Q_OBJECT
public:
    TF_Ztgl_Restore(const TAccountSet& set, QWidget* parent = nullptr);

protected:
    void chooseLocation() override;
    bool run(const QString& path) override;
};

// The fields of a set on a database server: name and note (for a new registration), host, port,
// database, user, and the password, which is used for this session only and never stored.
class TZtglServerDialog : public TEditDialog
{
    Q_OBJECT
protected:
    TZtglServerDialog(const QString& objectName, const QString& caption, bool withName, QWidget* parent);
    TServerSet serverOf(const TRecord& values) const;
    QString typedPassword() const;
};

// "登记服务器上的帐套": a set of books that is on a server already.
class TF_Ztgl_Register : public TZtglServerDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_Register(QWidget* parent = nullptr);
    QString createdSn() const { return m_sn; }

protected:
    TOutcome save(const TRecord& values) override;

private:
    QString m_sn;
};

// "在服务器上建立新帐套": a new set of books in an empty database of a server (made when missing).
class TF_Ztgl_ServerAdd : public TZtglServerDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_ServerAdd(QWidget* parent = nullptr);
    QString createdSn() const { return m_sn; }

protected:
    TOutcome save(const TRecord& values) override;

private:
    QString m_sn;
};

// "帐套移到服务器": the target database of a file set's move.
class TF_Ztgl_ToServer : public TZtglServerDialog
{
    Q_OBJECT
public:
    TF_Ztgl_ToServer(const TAccountSet& set, TCopyProgress progress, QWidget* parent = nullptr);
    TAccountSetResult moveResult() const { return m_result; }

protected:
    TOutcome save(const TRecord& values) override;

private:
    TAccountSet m_set;
    TCopyProgress m_progressHandler;
    TAccountSetResult m_result;
};
