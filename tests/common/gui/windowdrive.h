#pragma once
// For the window tests that drive a document window as a clerk does: find a named control (a
// missing one fails the test), type into a field, scan a code into the barcode field, and catch
// every report preview as a PDF file read back as text.
#include "core/common/paths.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>

template <class T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// A unit chosen in a line dialog's unit box comDw as the clerk chooses it: the box reports the
// choice (activated), as it does for a click or an arrow key.
inline void chooseUnit(QWidget* dialog, const QString& unit)
{
    auto* box = child<QComboBox>(dialog, QStringLiteral("comDw"));
    if (!box)
        return;
    const int i = box->findText(unit);
    ASSERT_GE(i, 0) << unit.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
}

inline void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Enter in the barcode field "tSptm".
inline void scan(QWidget* w, const QString& code)
{
    auto* e = child<QLineEdit>(w, QStringLiteral("tSptm"));
    e->setText(code);
    QTest::keyClick(e, Qt::Key_Return);
}

// Each preview saves its report into one PDF file instead of showing it, and is counted; the hooks
// come back when the capture goes.
class TPdfCapture
{
public:
    TPdfCapture() : m_saved(reportUiHooks()), m_pdf(m_dir.filePath(QStringLiteral("out.pdf")))
    {
        reportUiHooks().choosePdfFile = [this](QWidget*, const QString&) { return m_pdf; };
        reportUiHooks().execDialog = [this](QDialog& d) {
            ++m_previews;
            if (auto* p = qobject_cast<TReportPreview*>(&d))
                p->savePdf();
            return int(QDialog::Rejected);
        };
    }
    ~TPdfCapture() { reportUiHooks() = m_saved; }
    TPdfCapture(const TPdfCapture&) = delete;
    TPdfCapture& operator=(const TPdfCapture&) = delete;

    // The shipped templates named, copied into the program folder's report/; false (the failing
    // file named) when one could not be copied.
    static bool copyTemplates(std::initializer_list<const char*> files)
    {
        QDir().mkpath(programPath(QStringLiteral("report")));
        bool ok = true;
        for (const char* f : files)
            if (!QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + QLatin1String(f),
                             programPath(QStringLiteral("report/") + QLatin1String(f)))) {
                ADD_FAILURE() << "cannot copy " << f;
                ok = false;
            }
        return ok;
    }
    int previews() const { return m_previews; }
    QString pdf() const { return m_pdf; }
    // The last preview's text (pdftotext -layout); the file is removed so that the next read sees
    // only a later preview.
    QString text() const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        QFile::remove(m_pdf);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    TReportUiHooks m_saved;
    QTemporaryDir m_dir;
    QString m_pdf;
    int m_previews = 0;
};
