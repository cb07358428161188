#pragma once
// The report designer: bands and objects placed, moved and resized with the mouse, a property
// panel, the data set's fields and the variables to insert, preview with sample data, and
// saving back to the template's file.
#include "platform/report/reporttemplate.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

// The design surface: the bands one under another, each under a caption strip.
class TReportDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit TReportDesignCanvas(TRptTemplate* tpl, QWidget* parent = nullptr);

    static constexpr int kStrip = 18;  // caption strip above each band, pixels
    static constexpr int kMarginPx = 24;

    double zoom() const { return m_zoom; }
    void setZoom(double z);
    double pxPerMm() const;

    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    void select(int band, int object);

    // Geometry, in widget pixels.
    QRectF bandRect(int band) const;
    QRectF objectRect(int band, int object) const;

    void templateChanged();  // bands or page changed: relayout and repaint

signals:
    void selectionChanged();
    void edited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag
    {
        None,
        Move,
        Resize,      // bottom-right handle of an object
        BandHeight,  // bottom edge of a band
    };
    int bandTop(int band) const;
    QRectF contentRect(int band) const;
    double snap(double mm) const;
    void relayout();

    TRptTemplate* m_tpl;
    double m_zoom = 1.0;
    int m_band = -1;
    int m_object = -1;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    TRptObject m_pressObject;
    double m_pressHeight = 0;
    bool m_dragged = false;
};

class TReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Opens path: a template is edited as it is; a missing file starts a new report for that
    // file name (newReportTemplate); a malformed file is shown as an error and is never saved
    // over (loadStatus() tells, and the caller should not show the window).
    explicit TReportDesigner(const QString& path, QWidget* parent = nullptr);

    TRptLoadStatus loadStatus() const { return m_status; }
    QString loadError() const { return m_loadError; }
    QString path() const { return m_path; }
    const TRptTemplate& templ() const { return m_tpl; }
    bool isModified() const { return m_modified; }
    TReportDesignCanvas* canvas() const { return m_canvas; }

    // Adds an object of the type to the selected band (or the first band) and selects it.
    void addObject(TRptObjectType type, const QString& text = QString());
    void addBand(TRptBandType type);
    void deleteSelection();
    // Inserts "[name]" / "[ds."field"]" as a text object.
    void insertTag(const QString& tag);
    bool save();
    // Preview with sample rows and the variables' names as values.
    void previewSample();
    // Sample rows of a declared data set (three rows).
    static QList<QVariantList> sampleRows(const TRptDataSetDecl& ds);

    // Closing asks whether to save a modified template.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void fillFieldTree();
    void rebuildProperties();
    void markModified();
    void updateTitle();
    bool confirmClose();
    void editPage();
    void editVariables();
    void editDataSetFields();

    QString m_path;
    TRptTemplate m_tpl;
    TRptLoadStatus m_status = TRptLoadStatus::Missing;
    QString m_loadError;
    bool m_modified = false;
    bool m_closing = false;
    bool m_rebuilding = false;

    TReportDesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    QTreeWidget* m_fields = nullptr;
    QWidget* m_props = nullptr;
    QFormLayout* m_form = nullptr;
    QLabel* m_statusLabel = nullptr;
    QAction* m_save = nullptr;
};
