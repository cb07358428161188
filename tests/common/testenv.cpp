#include "common/testenv.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/transactioncheck.h"
#include "core/admin/session.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// Every suite that links the common test code fails a test that shows a message or asks a question
// while a write transaction is open: no routine may keep the books locked while it waits for a person.
const bool g_promptCheckInstalled = [] {
    setPromptInTransactionHook([](const QString& text) {
        ADD_FAILURE() << "message or question inside an open write transaction: " << text.toStdString();
    });
    return true;
}();
} // namespace

TestProgramFolder::TestProgramFolder() : m_dir(std::make_unique<QTemporaryDir>())
{
    QDir(m_dir->path()).mkpath(QStringLiteral("data"));
    setProgramFolder(m_dir->path());
}

TestProgramFolder::~TestProgramFolder() = default;

QString TestProgramFolder::path() const
{
    return m_dir->path();
}

QString TestProgramFolder::file(const QString& relative) const
{
    return m_dir->path() + QLatin1Char('/') + relative;
}

void ensureCoreApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "orvanta-test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

void ProgramFolderTest::SetUp()
{
    ensureCoreApplication();
    folder = std::make_unique<TestProgramFolder>();
    setProductInfo();
    createDataModule();
}

void ProgramFolderTest::TearDown()
{
    releaseOperatorHold(); // the next test starts with no operator held
    destroyDataModule();
    gSession = TSessionInfo();
    gParams = TSystemParameters();
    gCompany = TCompanyInfo();
    gBackup = TBackupSettings();
    gTemplates = TReportTemplates();
    gHandOff.clear();
    folder.reset();
}
