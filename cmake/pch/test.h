// GoogleTest, gmock and the Qt headers the tests read (QTest not: its macros carry each test folder), compiled once for every test program.
#pragma once
#include "gui.h"
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
