#pragma once
// Account sets ("帐套管理"): the list of registered sets with their add, modify, delete, backup
// and restore dialogs. The registry connection is open while the window is; the account
// connection stays on the set in use throughout (copies are consistent database copies that
// need no closed file, and the main window's timers may read the database meanwhile).
#include "core/accountsets.h"

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSqlQueryModel;
class QToolButton;
class TGrid;

class TF_Ztgl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget* parent = nullptr);
    ~TF_Ztgl() override;

    // Font of the parameters, registry connected, list read again (at opening and after each
    // dialog).
    void formActivate();
    void reloadList();
    // The set of the current row (none for an empty list).
    std::optional<TAccountSet> currentSet() const;
    bool selectSet(const QString& sn);
    int rowCount() const;

    // What the buttons do.
    void addClick();
    void modiClick();
    void deleClick();
    void backUpClick();
    void restoreClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void formClose();
    TGrid* cxGrid_XtztView = nullptr;
    QSqlQueryModel* m_model = nullptr; // QueryXtzt
    QPushButton* btn_Add = nullptr;
    QPushButton* btn_Modi = nullptr;
    QToolButton* btn_Backup = nullptr;
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Exit = nullptr;
    bool m_closed = false;
};

// "建立新帐套"
class TF_Ztgl_Add : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_Add(QWidget* parent = nullptr);
    // Creates the set; false (with the message shown) keeps the dialog open.
    bool saveValue();
    QString createdSn() const { return m_sn; }

private:
    QLineEdit* tname = nullptr;
    QLineEdit* tnote = nullptr;
    QString m_sn;
};

// "修改帐套"
class TF_Ztgl_Modi : public QDialog
{
    Q_OBJECT
public:
    TF_Ztgl_Modi(const TAccountSet& set, QWidget* parent = nullptr);
    bool saveValue();

private:
    TAccountSet m_set;
    QLineEdit* tname = nullptr;
    QLineEdit* tnote = nullptr;
    QCheckBox* chkDefault = nullptr;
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
