#pragma once
// Driving the login dialog from a test: open it in a mode, find its controls, read and pick the
// items of its boxes.
#include "core/admin/session.h"
#include "shell/login.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

struct TLoginDriver
{
    std::unique_ptr<TF_Login> dialog;

    TF_Login* open(const QString& mode = {})
    {
        gHandOff.mode = mode;
        dialog = std::make_unique<TF_Login>();
        dialog->show();
        return dialog.get();
    }
    template <class T>
    T* child(const char* name)
    {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList items(const char* combo)
    {
        QStringList out;
        auto* c = child<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    void choose(const char* combo, const QString& text)
    {
        auto* c = child<QComboBox>(combo);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
    }
};
