#pragma once
// Test environment: a temporary program folder with the data module pointed at it.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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
