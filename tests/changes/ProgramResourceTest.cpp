/*
 * Compares the change log built into the program with the file on disk, and checks that a lookup
 * ignores case but otherwise needs the exact name.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "tests/changes/QtTestApplication.h"
#include "ui/qt/ProgramResource.h"

using namespace nalvik;

namespace {

TEST(ProgramResource, FindsTheChangeLogByNameInAnyCase) {
    test::EnsureQtApplication();
    QFile file(QStringLiteral(NALVIK_CHANGES_MD));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();

    for (const char* name : {"Changes", "changes", "CHANGES", "cHaNgEs"}) {
        const auto bytes = OpenProgramResource(QString::fromUtf8(name));
        // Stops before the empty optional would be dereferenced.
        ASSERT_TRUE(bytes.has_value()) << name;
        EXPECT_EQ(*bytes, onDisk) << "the resource carries the file unchanged";
    }
}

TEST(ProgramResource, UnknownNamesFindNothing) {
    test::EnsureQtApplication();
    // An empty name, a shortened one, one with the file's extension and one with a trailing space
    // must each find nothing.
    for (const char* name : {"", "Change", "Changes.md", "changes.md", "Changes "})
        EXPECT_FALSE(OpenProgramResource(QString::fromUtf8(name)).has_value()) << name;
}

}  // namespace
