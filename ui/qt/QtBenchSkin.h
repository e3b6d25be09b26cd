// The Qt skin of the window of several modules: the "Несколько модулей" button, which it places
// in the main window (left of "Сохранить журнал"), and the window itself, opened modally.
#pragma once

#include <QString>
#include <functional>

#include "front/BenchSkin.h"

class QPushButton;
class QWidget;

namespace nalvik {

namespace front {
class TBenchLogic;
class TWindowLogic;
}  // namespace front

class TBenchWindow;

class TQtBenchSkin : public front::TBenchSkin {
public:
    explicit TQtBenchSkin(QWidget& mainWindow);

    // The logic the button goes to; it outlives nothing of this skin's.
    void Attach(front::TWindowLogic& windowLogic, front::TBenchLogic& benchLogic);

    void ShowBench(std::size_t rows) override;
    void CloseBench() override;
    void SetBenchRow(std::size_t index, const front::TBenchRowView& row) override;
    void SetBenchStartEnabled(bool enabled) override;
    void SetBenchSummary(const std::string& text) override;
    bool AskBenchQuestion(const std::string& text) override;
    bool AskBenchWarning(const std::string& text) override;
    void ShowBenchMessage(const std::string& text) override;

    // Every box goes through these; tests answer in their place.
    std::function<bool(const QString& text)> QuestionBox;
    std::function<bool(const QString& text)> WarningBox;
    std::function<void(const QString& text)> MessageBox;
    // Called with the window once it is open (a test acts in it).
    std::function<void(TBenchWindow&)> OnBenchShown;

    QPushButton* BenchButton = nullptr;

private:
    QWidget& MainWindow;
    front::TBenchLogic* Logic = nullptr;
    TBenchWindow* Window = nullptr;  // while it is open
};

}  // namespace nalvik
