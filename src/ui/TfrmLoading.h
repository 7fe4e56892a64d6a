#pragma once
// The "Aguarde..." overlay shown over a window while its background task runs. One instance
// lives for the whole run and is reused by every window.
#include <QWidget>

class QLabel;

namespace ovreta {

class TfrmLoading : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmLoading(QWidget* parent = nullptr);

    // While false, every request to close the overlay is refused: the user must not be able to
    // dismiss it and reach a window whose tables are being reloaded.
    bool FClose = true;

    // Shows the overlay centred on window (not modal) with FClose false.
    void showOver(QWidget* window);
    // Lets the overlay close and closes it.
    void finish();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* m_caption;
};

}  // namespace ovreta
