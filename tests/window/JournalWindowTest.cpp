// The Qt skin's job journal over the window logic on the simulated module and a real job
// database: the main window's button and today's line with their texts, a mode query counted,
// and the journal window's table, outcome filter and export.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "front/WindowRecords.h"
#include "tests/window/WindowFixture.h"
#include "ui/qt/JournalWindow.h"
#include "ui/qt/QtJournalSkin.h"

namespace nalvik::test {
namespace {

class JournalWindowTest : public WindowFixture {
protected:
    JournalWindowTest()
        : Folder(std::filesystem::path(testing::TempDir()) /
                 testing::UnitTest::GetInstance()->current_test_info()->name()),
          Skin((std::filesystem::remove_all(Folder), *Form)),
          Records(*Logic, Skin, Simulated(), Folder / "jobs.sqlite") {
        Skin.Attach(Records.Journal());
        Skin.MessageBox = [this](const QString& text, bool error) {
            Messages.push_back({text, error});
        };
    }

    std::filesystem::path Folder;
    TQtJournalSkin Skin;
    front::TWindowRecords Records;
    std::vector<std::pair<QString, bool>> Messages;
};

TEST_F(JournalWindowTest, TheButtonAndTodaysLineStartWithTheirTexts) {
    EXPECT_EQ(Skin.JournalButton->text(), QStringLiteral("Журнал работ"));
    EXPECT_EQ(Skin.TodayLabel->text(), QStringLiteral("Сегодня: выполнено 0, не выполнено 0"));
}

TEST_F(JournalWindowTest, AModeQueryIsCountedShownFilteredAndExported) {
    Form->ModeQueryButton->click();  // returns when the query has ended
    EXPECT_EQ(Skin.TodayLabel->text(), QStringLiteral("Сегодня: выполнено 1, не выполнено 0"));

    const QString file = QString::fromStdString((Folder / "export.csv").string());
    Skin.SaveFileBox = [&](const QString& suggested) {
        EXPECT_EQ(suggested, QStringLiteral("журнал-работ.csv"));
        return file;
    };
    bool shown = false;
    Skin.OnJournalShown = [&](TJournalWindow& window) {
        shown = true;
        ASSERT_EQ(window.Table->rowCount(), 1);
        EXPECT_EQ(window.Table->item(0, 1)->text(), QStringLiteral("запрос режима"));
        EXPECT_EQ(window.Table->item(0, 5)->text(), QStringLiteral("готово"));
        EXPECT_EQ(window.Summary->text(), QStringLiteral("Работ: 1 (выполнено 1, не выполнено 0)"));
        window.Outcome->setCurrentIndex(4);  // refused
        EXPECT_EQ(window.Table->rowCount(), 0);
        window.Outcome->setCurrentIndex(0);
        EXPECT_EQ(window.Table->rowCount(), 1);
        window.ExportButton->click();
        window.CloseButton->click();
    };
    Skin.JournalButton->click();  // returns when the journal window has closed
    EXPECT_TRUE(shown);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_FALSE(Messages[0].second) << Messages[0].first.toStdString();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray head = exported.readLine();
    EXPECT_TRUE(
        head.startsWith("\xEF\xBB\xBF"
                        "начало;"))
        << head.toStdString();
    EXPECT_TRUE(head.endsWith("\r\n"));
}

}  // namespace
}  // namespace nalvik::test
