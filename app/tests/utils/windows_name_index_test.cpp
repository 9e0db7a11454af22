#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "utils/windows/host_path.h"
#include "utils/windows/windows_name_index.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelo {
namespace {

// The index finds what matching each name on disk finds: every case twin along the path, through
// folders in any case, and nothing for a name that climbs out.
TEST(WindowsNameIndex, FindsWhatEachNameFindsOnDisk) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/bin");
    for (const char *name :
         {"dxgi.dll", "DXGI.dll", "Reshade-Shaders/Shaders/a.fx", "reshade-shaders/shaders/A.FX",
          "reshade-shaders/Shaders/b.fx", "Ärger/Öl.ini", "addon/x.addon"}) {
        test::writeFileBytes(folder + QLatin1Char('/') + QString::fromUtf8(name), "bytes");
    }
    WindowsNameIndex index(folder);
    for (const char *name :
         {"dxgi.dll", "Dxgi.DLL", "reshade-shaders/shaders/a.fx", "RESHADE-SHADERS/SHADERS/B.FX",
          "reshade-shaders", "ärger/öl.ini", "addon/../dxgi.dll", "../bin/dxgi.dll", "missing.dll",
          "reshade-shaders/missing/a.fx", ""}) {
        EXPECT_EQ(index.variants(QString::fromUtf8(name)),
                  windowsNameVariants(folder, QString::fromUtf8(name)))
            << name;
    }
}

} // namespace
} // namespace stelo
