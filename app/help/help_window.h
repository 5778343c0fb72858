#pragma once

#include <QDialog>

class QLabel;
class QTextBrowser;

// A help document shown by the program itself, for a desktop that has no program
// for its file type. It names the file, so the user can take it elsewhere.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner = nullptr);

    // Shows the document in the owner's help window, made on first use, and
    // brings that window to the front.
    static THelpWindow* Show(QWidget* owner, const QString& path);

    void ShowDocument(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitPictures();

    QTextBrowser* Browser;
    QLabel* Lb_WrittenTo;
};
