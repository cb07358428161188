#pragma once
// Test environment: a temporary program folder with the data module pointed at it.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/dbo.h"
#include "core/db/transactioncheck.h"

// A transaction a test opens around a case only to roll the case back. The routines under test run
// inside it, so their questions would count as asked inside a write transaction: the check is off
// while it lives (the routine's own transactions are checked by the tests that run without one).
class ScratchTransaction
{
public:
    ScratchTransaction() : m_hook(setPromptInTransactionHook({})) {}
    ~ScratchTransaction() { setPromptInTransactionHook(m_hook); }
    ScratchTransaction(const ScratchTransaction&) = delete;
    ScratchTransaction& operator=(const ScratchTransaction&) = delete;

private:
    TPromptInTransactionHook m_hook;
    TransactionGuard m_guard;
};

class TestProgramFolder
{
public:
    TestProgramFolder();
    ~TestProgramFolder();
    QString path() const;
    QString file(const QString& relative) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A fixture with an empty program folder and a data module connected to nothing.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<TestProgramFolder> folder;
};

// Ensures a QCoreApplication exists (call from main or SetUp).
void ensureCoreApplication();
