// The Qt skin's warning dialog in front of every programming run: the warning about the
// input/output configuration and the factory-outputs box. OK, Cancel, Escape, closing it and the
// box go to the window logic. It lives as long as the main window, so the box keeps its state
// from one showing to the next.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace nalvik {

namespace front {
class TWindowLogic;
}  // namespace front

class TWarningDialog : public QDialog {
    Q_OBJECT

public:
    explicit TWarningDialog(QWidget& mainWindow);

    void Attach(front::TWindowLogic& logic);
    void SetPlan(const QString& text);
    void SetWarning(const QString& text);

    QLabel* AttentionLabel = nullptr;
    QLabel* PlanLabel = nullptr;  // the module, its version and the one it gets
    QLabel* WarningLabel = nullptr;
    QFrame* OutputsFrame = nullptr;
    QLabel* OutputsNote = nullptr;  // what the box does, under the warning
    QCheckBox* FactoryOutputsBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

public slots:
    // Escape and the title bar's close button.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the controls and sizes the dialog from their texts' sizes.
    void Arrange();

    front::TWindowLogic* Logic = nullptr;
};

}  // namespace nalvik
