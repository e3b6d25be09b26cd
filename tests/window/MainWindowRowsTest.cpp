// The main window with the controls that the journal's and the bench's skins put in it: at the
// window's own size and at the smallest it allows, no control lies over another or outside the
// window, and every caption and line of text shows whole.
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "tests/window/WindowFixture.h"
#include "ui/qt/QtBenchSkin.h"
#include "ui/qt/QtJournalSkin.h"

namespace nalvik::test {
namespace {

class MainWindowRowsTest : public WindowFixture {
protected:
    MainWindowRowsTest() : JournalSkin(*Form), BenchSkin(*Form) {
        // The longest texts the window shows in its places.
        Form->SetText(front::TTextField::Percent, "100,0%");
        Form->SetText(front::TTextField::RunTime, "прошло 12:34, осталось ≈ 12:34");
        JournalSkin.SetTodayCounts("Сегодня: выполнено 9999, не выполнено 9999");
        Form->show();
    }

    // Every control of the main window, its own and the skins'.
    std::vector<QWidget*> Controls() const {
        std::vector<QWidget*> controls;
        for (QWidget* control : Form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!control->isWindow() && !control->isHidden()) controls.push_back(control);
        return controls;
    }

    TQtJournalSkin JournalSkin;
    TQtBenchSkin BenchSkin;
};

TEST_F(MainWindowRowsTest, NoControlCoversAnotherAtTheOwnAndTheSmallestSize) {
    const struct {
        const char* Name;
        QSize Asked;
    } sizes[] = {{"own size", Form->size()}, {"smallest", {1, 1}}, {"wide and tall", {700, 500}}};
    const std::vector<QWidget*> controls = Controls();
    ASSERT_GE(controls.size(), 14u) << "the window's controls and the skins' three";
    for (const auto& size : sizes) {
        Form->resize(size.Asked);
        QCoreApplication::processEvents();
        SCOPED_TRACE(size.Name);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QRect place = controls[i]->geometry();
            const std::string name = controls[i]->objectName().toStdString();
            EXPECT_TRUE(Form->rect().contains(place))
                << name << " leaves the window of " << Form->width() << "x" << Form->height();
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(place.intersects(controls[j]->geometry()))
                    << name << " over " << controls[j]->objectName().toStdString();
        }
        EXPECT_GE(Form->Log->height(), 65) << "the log keeps at least its own height";
    }
}

TEST_F(MainWindowRowsTest, EveryCaptionAndLineShowsWhole) {
    int checked = 0;
    for (QWidget* control : Controls()) {
        const QFontMetrics metrics(control->font());
        int needed = 0;
        if (auto* label = qobject_cast<QLabel*>(control); label && control != Form->VersionsLabel)
            needed = metrics.horizontalAdvance(label->text());
        else if (auto* button = qobject_cast<QPushButton*>(control))
            needed = metrics.horizontalAdvance(button->text()) + 8;  // and the button's frame
        else
            continue;
        ++checked;
        EXPECT_LE(needed, control->width()) << control->objectName().toStdString();
    }
    EXPECT_GE(checked, 11);
}

}  // namespace
}  // namespace nalvik::test
