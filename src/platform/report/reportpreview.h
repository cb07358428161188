#pragma once
// The print preview: the pages one under another on a grey desk, zoom, page navigation,
// print, save as PDF and close (Esc).
#include <QDialog>
#include <QHash>
#include <QImage>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class TReport;
class TReportEngine;

class TReportPagesView : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPagesView(QWidget* parent = nullptr);
    void setEngine(const TReportEngine* engine);
    void setZoom(double zoom);  // 1.0 = actual size on a 96 dpi screen
    double zoom() const { return m_zoom; }
    // Top of a page in widget coordinates.
    int pageTop(int page) const;
    // The page shown at a vertical position.
    int pageAt(int y) const;
    QSize pageSizePx() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();

    const TReportEngine* m_engine = nullptr;
    double m_zoom = 1.0;
    QHash<int, QImage> m_cache;
};

class TReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TReportPreview(TReport* report, QWidget* parent = nullptr);

    int currentPage() const { return m_current; }  // 0-based
    int pageCount() const;
    void goToPage(int page);
    // "50%" ... "200%", "页宽", "整页"
    void setZoomText(const QString& text);
    double zoom() const;

public slots:
    void printReport();
    void savePdf();
    void firstPage() { goToPage(0); }
    void previousPage() { goToPage(m_current - 1); }
    void nextPage() { goToPage(m_current + 1); }
    void lastPage() { goToPage(pageCount() - 1); }
    void zoomIn();
    void zoomOut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyZoom();
    void updateState();
    void syncCurrentFromScroll();

    TReport* m_report;
    bool m_fitChecked = false; // the zoom was fitted to the room at the first show
    const TReportEngine* m_engine;
    TReportPagesView* m_view;
    QScrollArea* m_scroll;
    QComboBox* m_zoom;
    QLabel* m_pageLabel;
    QToolButton* m_first;
    QToolButton* m_prev;
    QToolButton* m_next;
    QToolButton* m_last;
    int m_current = 0;
    bool m_scrolling = false;
};
