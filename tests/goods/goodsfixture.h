#pragma once
// An account database with a few categories and goods, the operator "admin" logged in and a
// scripted prompt that answers every question Yes unless told otherwise.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/common/prompt.h"

#include <QString>
#include <memory>

class GoodsTest : public AccountDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A goods row written directly (as earlier work would have left it).
    void addGoodsRow(const QString& sn, const QString& name, const QString& gcSn = QStringLiteral("1000"),
                     const QString& barcode = QString(), double stock = 0);
    // A record for the add dialog in the default category.
    TGoodsRecord newRecord(const QString& sn, const QString& name) const;
    QString value(const QString& sql, const SqlArgs& args = {}) const;
    int count(const QString& sql, const SqlArgs& args = {}) const;

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> promptScope;
};

// Readable QStrings in failures (defined in printto.cpp, or by the report test helpers).
void PrintTo(const QString& s, std::ostream* os);
