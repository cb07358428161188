/*
 * Lists the list, statistics and statement windows under test by name. Each case holds a factory
 * that builds a new window whenever the test calls it.
 */
#include "screen_fit.h"

#include "accounts/yskdj.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "inbound/statswindow.h"
#include "outbound/cktj.h"
#include "stock/djcx.h"
#include "stock/fhcb.h"
#include "stock/fhdzd.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/shdzd.h"
#include "stock/xsmltj.h"

// The lambda captures nothing and makes a new default-constructed T each time, returned as a
// QWidget; T must therefore derive from QWidget.
template <class T> TListCase listCase(const char* name)
{
    return {name, [] { return std::unique_ptr<QWidget>(std::make_unique<T>()); }};
}

QList<TListCase> listWindowCases()
{
    // Each name string becomes the test's name, so names must be unique among the cases.
    return {listCase<TF_Yskdj>("TF_Yskdj"), listCase<TF_Yfkdj>("TF_Yfkdj"),   listCase<TF_Ysksk>("TF_Ysksk"),
            listCase<TF_Yfkfk>("TF_Yfkfk"), listCase<TF_Yskgl>("TF_Yskgl"),   listCase<TF_Yfkgl>("TF_Yfkgl"),
            listCase<TF_Rktj>("TF_Rktj"),   listCase<TF_Rkthtj>("TF_Rkthtj"), listCase<TF_Cktj>("TF_Cktj"),
            listCase<TF_Cktktj>("TF_Cktktj"), listCase<TF_Djcx>("TF_Djcx"),   listCase<TF_Fhcb>("TF_Fhcb"),
            listCase<TF_Fhdzd>("TF_Fhdzd"), listCase<TF_Shdzd>("TF_Shdzd"),   listCase<TF_Xsmltj>("TF_Xsmltj"),
            listCase<TF_Jxchz>("TF_Jxchz"), listCase<TF_Jxcmx>("TF_Jxcmx"),   listCase<TF_Kcbj>("TF_Kcbj"),
            listCase<TF_Kccx>("TF_Kccx")};
}
