#include "dialogs/formBandSettings.h"

#include <QHeaderView>
#include <QPalette>
#include <QStyledItemDelegate>

#include <array>
#include <stdexcept>

#include "main_window/Frequency.h"
#include "platform/Messages.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace formBandSettings {

namespace {

constexpr int BandColumn = 0;
constexpr int FrequencyColumn = 1;

// The band labels are never read back, so their cells open no editor.
class LabelColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

// Whole-row selection keeps the current cell in the label column, where the keyboard's edit
// key (F2, or the platform's own) would open nothing. The key edits the row's frequency, as
// a double-click on it does; a double-click on a label still opens nothing.
class BandTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;
    using QTreeWidget::edit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        if (trigger == EditKeyPressed && index.isValid())
            return QTreeWidget::edit(index.siblingAtColumn(FrequencyColumn), trigger, event);
        return QTreeWidget::edit(index, trigger, event);
    }
};

} // namespace

formBandSettings::formBandSettings() : platform::DialogWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Event_Opening();
}

formBandSettings::~formBandSettings() = default;

void formBandSettings::Layout()
{
    setWindowTitle(QStringLiteral("Band Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(360, 272);
    setModal(true);
}

void formBandSettings::CreateControls()
{
    CreateControls0();
}

void formBandSettings::CreateControls0()
{
    addControl(QStringLiteral("InstructionsLabel"), new QLabel(this));
    QLabel *label = InstructionsLabel();
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x00));
    label->setPalette(labelPalette);
    label->setGeometry(20, 16, 320, 20);
    label->setText(QStringLiteral("Enter the frequency for each band in MHz."));
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);

    addControl(QStringLiteral("BandList"), new BandTree(this));
    QTreeWidget *list = BandList();
    list->setGeometry(20, 44, 320, 189);
    list->setColumnCount(2);
    list->setHeaderHidden(false);
    list->setToolTip(QStringLiteral("Double-click a frequency to edit it."));
    list->setFrameShape(QFrame::StyledPanel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Save maps rows to band keys by position, so nothing may move a row.
    list->setSortingEnabled(false);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setUniformRowHeights(true);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list->header()->setSectionsMovable(false);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    // The last column takes what the vertical scroll bar leaves, so no column is cut off.
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(BandColumn, list->width() * 35 / 100);

    addControl(QStringLiteral("SaveButton"), new QPushButton(this));
    QPushButton *save = SaveButton();
    save->setGeometry(172, 245, 80, 20);
    save->setText(QStringLiteral("Save"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { SaveButton_Pressed(SaveButton()); });

    addControl(QStringLiteral("CancelButton"), new QPushButton(this));
    QPushButton *cancel = CancelButton();
    cancel->setGeometry(260, 245, 80, 20);
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { CancelButton_Pressed(CancelButton()); });
}

QLabel *formBandSettings::InstructionsLabel() const
{
    return m_controls.get<QLabel>(QStringLiteral("InstructionsLabel"));
}

QTreeWidget *formBandSettings::BandList() const
{
    return m_controls.get<QTreeWidget>(QStringLiteral("BandList"));
}

QPushButton *formBandSettings::SaveButton() const
{
    return m_controls.get<QPushButton>(QStringLiteral("SaveButton"));
}

QPushButton *formBandSettings::CancelButton() const
{
    return m_controls.get<QPushButton>(QStringLiteral("CancelButton"));
}

void formBandSettings::Event_Opening()
{
    QTreeWidget *list = BandList();
    list->setHeaderLabels({QStringLiteral("Band"), QStringLiteral("Frequency (MHz)")});
    list->setItemDelegateForColumn(BandColumn, new LabelColumnDelegate(list));
    // Out-of-range values are shown as stored; Save is where they are refused. A value the band
    // button would refuse shows as a missing key does, 0.000, so Save cannot turn it into
    // one the button sends until a frequency is typed over it.
    for (const auto &band : PrefKeys::Bands)
        AddBand(band.label, frequency::storedBandKHz(prefs()[band.key]).value_or(0));
}

void formBandSettings::AddBand(const QString &label, qint64 kHz)
{
    auto *item = new QTreeWidgetItem(QStringList{label, frequency::bandText(kHz)});
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren);
    BandList()->addTopLevelItem(item);
}

qint64 formBandSettings::FrequencyAt(qint64 row) const
{
    QTreeWidget *list = BandList();
    if (row < 0 || row >= list->topLevelItemCount())
        throw std::invalid_argument("");
    const std::optional<qint64> kHz = frequency::bandKHz(list->topLevelItem(int(row))->text(FrequencyColumn));
    if (!kHz)
        throw std::invalid_argument("");
    return *kHz;
}

void formBandSettings::commitOpenEdit()
{
    QTreeWidget *list = BandList();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QModelIndex index = list->model()->index(row, FrequencyColumn);
        QWidget *editor = list->indexWidget(index);
        if (!editor)
            continue;
        QAbstractItemDelegate *delegate = list->itemDelegateForIndex(index);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void formBandSettings::SaveButton_Pressed(QPushButton *)
{
    // A frequency still being typed when Save is pressed is what the user means to save.
    commitOpenEdit();

    std::array<qint64, PrefKeys::Bands.size()> kHz{};
    try {
        for (std::size_t row = 0; row < kHz.size(); ++row)
            kHz[row] = FrequencyAt(qint64(row));
    } catch (const std::exception &) {
        platform::showMessage(
            QStringLiteral("Enter a valid frequency greater than 0 and no more than 60 MHz for every band."));
        return;
    }

    for (std::size_t row = 0; row < kHz.size(); ++row)
        prefs()[PrefKeys::Bands[row].key] = PrefValue(kHz[row]);

    // On failure the new values stay in the store: the band buttons use them from now on.
    if (prefs().Save())
        accept();
    else
        platform::showMessage(QStringLiteral("The band settings could not be saved."));
}

void formBandSettings::CancelButton_Pressed(QPushButton *)
{
    reject();
}

class formBandSettings *formBandSettings()
{
    return platform::implicitInstance<class formBandSettings>(QStringLiteral("formBandSettings.formBandSettings"));
}

} // namespace formBandSettings
