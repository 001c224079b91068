// The Qt 6 WebEngine peer (Chromium) that the program is measured against: the same 308 × 186
// window with the view clipped to the same 265 × 25 strip, loading the same start page before
// the window is shown; one button loads the same call address, so that presses compare too.
#include <QApplication>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Qt peer 无限回拨");
  window.setFixedSize(308, 186);
  auto* strip = new QWidget(&window);  // a child widget clips its children
  strip->setGeometry(16, 120, 265, 25);
  auto* view = new QWebEngineView(strip);
  view->setGeometry(-8, -16, 1032, 161);
  auto* dial = new QPushButton(QString::fromUtf8("拨打"), &window);
  dial->setGeometry(216, 40, 57, 25);
  QObject::connect(dial, &QPushButton::clicked, view,
                   [view] { view->load(QUrl(QStringLiteral(VELTRANE_BENCH_CALL_ADDRESS))); });
  view->load(QUrl(QStringLiteral(VELTRANE_BENCH_START_PAGE)));
  window.show();
  return application.exec();
}
