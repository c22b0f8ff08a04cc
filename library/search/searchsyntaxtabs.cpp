/*
 * Builds the contents of the three tabs of the search help: a guide made of labels, a filtered
 * tree of the known fields and a tree of example queries. The small helpers give code samples the
 * same font and descriptions the same wrapping, and the create functions put them together into a
 * page owned by the given parent. The fields come from SearchFieldRegistry, while guide and
 * examples are written out here and must be kept in step with the search language by hand. Object
 * names set here are how other code finds the filter field and the trees.
 */
#include "search/searchsyntaxtabs.h"

#include "gui/widgets/clearbutton.h"
#include "search/searchfieldregistry.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace SearchSyntaxTabs {

namespace {

// Free functions have no tr() of their own, so this one looks texts up under the dialog's context.
// The QT_TRANSLATE_NOOP around each literal only marks it for extraction and must name the same
// context, or the translation is not found.
QString tr(const char *text)
{
    return QCoreApplication::translate("SearchSyntaxDialog", text);
}

QFont fixedFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// Wrapping lets a long description grow in height instead of forcing the window wider.
QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Passing the parent installs the layout on it at once, so the parent must not have a layout yet.
// addSyntaxRow relies on this too, as it takes the owner of its labels from the layout. A row too
// wide for the box puts its description below the code.
QFormLayout *guideFormLayout(QWidget *parent)
{
    auto *form = new QFormLayout(parent);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    return form;
}

// The numbers are those of a field's group in the registry. A new group needs a case here and a
// higher bound in the loop of createFieldsModel; an unknown number gives an empty title.
QString groupText(int group)
{
    switch (group) {
    case 0:
        return tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Common"));
    case 1:
        return tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Credits"));
    case 2:
        return tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Story"));
    case 3:
        return tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Publication"));
    case 4:
        return tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Reading & files"));
    case 5:
        return tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Folders"));
    default:
        return QString();
    }
}

// The tooltip repeats the text because the tree cuts long cells off with an ellipsis. Fixed pitch
// marks what is typed into a search, here the field's name and its example.
QStandardItem *fieldItem(const QString &text, bool fixedPitch)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setToolTip(text);
    if (fixedPitch)
        item->setFont(fixedFont());
    return item;
}

// The result is two levels deep: a title row for each group with its fields as children. The
// parent owns the model, and the model owns the items appended to it.
QStandardItemModel *createFieldsModel(QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    model->setHorizontalHeaderLabels({ tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Field")),
                                       tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Description")),
                                       tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Input")),
                                       tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Example")) });
    const QList<SearchFieldRegistry::Field> &fields = SearchFieldRegistry::fields();
    // The fields are walked once for each group, so titles follow the group numbers and fields
    // keep the registry's order within a group. A field whose group lies outside 0 to 5 gets no
    // row, and a group without fields still shows its title.
    for (int group = 0; group <= 5; ++group) {
        auto *title = new QStandardItem(groupText(group));
        title->setEditable(false);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        QList<QStandardItem *> titleRow { title };
        // Fills the other three columns of the title row with items that cannot be edited; a new
        // item is editable by default.
        for (int column = 1; column < 4; ++column) {
            auto *blank = new QStandardItem;
            blank->setEditable(false);
            titleRow << blank;
        }
        model->appendRow(titleRow);
        for (const SearchFieldRegistry::Field &field : fields) {
            if (field.group != group)
                continue;
            // Children hang on the item in the first column, where tree views look for them. The
            // four cells follow the order of the header labels above.
            title->appendRow({ fieldItem(field.name, true), fieldItem(field.description, false),
                               fieldItem(field.valueType, false), fieldItem(field.example, true) });
        }
    }
    return model;
}

} // namespace

QLabel *makeCodeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(fixedFont());
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setMargin(6);
    // Lets a sample be selected and copied, by keyboard as well as by mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QGroupBox *makeStepBox(const QString &title, const QString &description, const QString &code, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    // The maximum policy keeps a box from growing taller than its contents when the page has
    // height to spare.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(wrappedLabel(description, box));
    layout->addWidget(makeCodeLabel(code, box));
    return box;
}

void addSyntaxRow(QFormLayout *layout, const QString &code, const QString &description)
{
    // The layout must already be installed on a widget, as guideFormLayout does; otherwise there
    // is no owner to give the labels.
    QWidget *owner = layout->parentWidget();
    auto *codeLabel = new QLabel(code, owner);
    codeLabel->setFont(fixedFont());
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addRow(codeLabel, wrappedLabel(description, owner));
}

// The code is in a fixed font and the description is passed in already translated. The parent item
// owns the new row.
QTreeWidgetItem *addExampleRow(QTreeWidgetItem *parentItem, const QString &query, const QString &description)
{
    auto *item = new QTreeWidgetItem(parentItem, { query, description });
    item->setFont(0, fixedFont());
    // The context menu of SearchSyntaxDialog copies this value and not the shown text. Rows
    // without it, such as the group titles, offer no menu.
    item->setData(0, Qt::UserRole, query);
    return item;
}

// Stacks an opening box, a row of three steps, a row of two tables and the tips. The samples of
// the query language stay outside translation; those with ordinary words in them, such as ": or
// =", are translated.
QWidget *createQuickGuideTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);

    auto *start = new QGroupBox(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Start with a simple search")), page);
    start->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *startLayout = new QVBoxLayout(start);
    startLayout->addWidget(wrappedLabel(
            tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Just start typing. Plain text search across all metadata.")),
            start));
    // One arg() call fills both places of %1, giving "san -> search for `san` in any database
    // field". A translation may move them but has to keep the marker.
    startLayout->addWidget(
            makeCodeLabel(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "%1 -> search for `%1` in any database field"))
                                  .arg(QStringLiteral("san")),
                          start));
    layout->addWidget(start);

    auto *steps = new QHBoxLayout;
    // The equal stretch factors share the width among the three steps, and the top alignment lines
    // up boxes whose descriptions wrap to different heights.
    steps->addWidget(makeStepBox(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "1. Search everywhere")),
                                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Type any text or quoted text.")),
                                 QStringLiteral("\"hidden kingdom\""), page),
                     1, Qt::AlignTop);
    steps->addWidget(makeStepBox(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "2. Target a field")),
                                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Use a field name followed by : or =")),
                                 QStringLiteral("writer:Smith"), page),
                     1, Qt::AlignTop);
    steps->addWidget(makeStepBox(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "3. Combine conditions")),
                                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Use AND, OR, NOT and parentheses.")),
                                 QStringLiteral("read:false AND rating>=4"), page),
                     1, Qt::AlignTop);
    layout->addLayout(steps);

    auto *tables = new QHBoxLayout;
    auto *operators = new QGroupBox(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Operators")), page);
    // Unlike the step boxes these may grow in height, so the two tables can fill the row they
    // share.
    operators->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFormLayout *operatorRows = guideFormLayout(operators);
    addSyntaxRow(operatorRows, tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", ": or =")),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "contains the text")));
    addSyntaxRow(operatorRows, QStringLiteral("=="),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "matches the complete value")));
    addSyntaxRow(operatorRows, QStringLiteral(">  >="),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "greater than / at least")));
    addSyntaxRow(operatorRows, QStringLiteral("<  <="),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "less than / at most")));
    addSyntaxRow(operatorRows, tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "\"quoted text\"")),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "keeps spaces inside one value")));
    tables->addWidget(operators, 1);

    auto *dates = new QGroupBox(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Dates and grouping")), page);
    dates->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QFormLayout *dateRows = guideFormLayout(dates);
    // The sign compares dates, not ages: a later date is greater, so "added>7" finds the newer
    // comics and "added<30" the older ones. The two descriptions would be wrong if swapped.
    addSyntaxRow(dateRows, QStringLiteral("added>7"),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "added in the last 7 days")));
    addSyntaxRow(dateRows, QStringLiteral("added<30"),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "added more than 30 days ago")));
    addSyntaxRow(dateRows, QStringLiteral("(writer:Smith OR writer:Jones)"),
                 tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "group alternatives")));
    tables->addWidget(dates, 1);
    layout->addLayout(tables);

    layout->addWidget(wrappedLabel(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog",
                                                        "Tips:\nSpaces act like AND, and searches are not "
                                                        "case-sensitive.\nUse quotes to include spaces in a value.")),
                                   page));
    // Takes up the height left over, so the boxes stay together at the top in a tall window.
    layout->addStretch();
    return page;
}

// Rows go from the model through a filtering proxy to the tree, and the field above the tree
// changes only the proxy. Filtering therefore never touches the model, and clearing the text
// brings all rows back.
QWidget *createFieldsTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);

    auto *filter = new QLineEdit(page);
    filter->setObjectName(QStringLiteral("fieldFilter"));
    filter->setAccessibleName(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Find a field")));
    enableClearButton(filter);
    filter->setPlaceholderText(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Find a field…")));
    layout->addWidget(filter);

    auto *hint = wrappedLabel(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog",
                                                   "Text can be entered plainly or in quotes. Integer fields "
                                                   "support <, <=, > and >=. For date fields, the integer is a "
                                                   "number of days (added>7 means added within the last 7 days).")),
                              page);
    // The text contains < and > signs, which the label could otherwise take for markup.
    hint->setTextFormat(Qt::PlainText);
    layout->addWidget(hint);

    // The page owns both model and proxy, because neither the proxy nor the view takes over the
    // model it is given.
    QStandardItemModel *model = createFieldsModel(page);
    auto *proxy = new QSortFilterProxyModel(page);
    proxy->setSourceModel(model);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Column -1 matches in all columns, so a word from a description or an example finds its field
    // as well.
    proxy->setFilterKeyColumn(-1);
    // Keeps a group title visible while a field below it matches; without this a title that does
    // not match would hide its fields too. It does not work downwards: when only the title
    // matches, it is shown without fields.
    proxy->setRecursiveFilteringEnabled(true);

    auto *tree = new QTreeView(page);
    tree->setObjectName(QStringLiteral("fieldsTree"));
    tree->setAccessibleName(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Fields")));
    tree->setModel(proxy);
    tree->setAlternatingRowColors(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the tree measure one row instead of all; this holds as long as the rows have the same
    // height.
    tree->setUniformRowHeights(true);
    tree->setTextElideMode(Qt::ElideRight);
    QHeaderView *header = tree->header();
    // The last column keeps its given width instead of filling the rest. The four widths add up to
    // 845, which suits the 900 pixels the dialog opens with, and the user can drag them.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(80);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = { 165, 205, 250, 225 };
    for (int column = 0; column < 4; ++column)
        header->resizeSection(column, widths[column]);
    // Needs the model to be set, since it opens the groups present at this moment.
    tree->expandAll();
    layout->addWidget(tree, 1);

    QObject::connect(filter, &QLineEdit::textChanged, tree, [proxy, tree](const QString &text) {
        // The text is taken literally, so signs such as ( or > can be typed without acting as a
        // pattern.
        proxy->setFilterFixedString(text);
        // Groups that were filtered out come back collapsed, so they are opened again after each
        // change.
        tree->expandAll();
    });
    return page;
}

// The page only shows the examples; copying one is left to the dialog, which finds the tree by its
// object name.
QWidget *createExamplesTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(
            tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Examples show the pattern—replace the values with your own.")),
            page));

    auto *tree = new QTreeWidget(page);
    tree->setObjectName(QStringLiteral("examplesTree"));
    tree->setAccessibleName(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Examples")));
    tree->setColumnCount(2);
    tree->setHeaderLabels({ tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Query")),
                            tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "What it finds")) });
    tree->setAlternatingRowColors(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Makes the tree emit customContextMenuRequested on a right click, the signal
    // SearchSyntaxDialog connects to.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);

    // Holds plain literals so that the descriptions can be marked for translation in the tables
    // below and translated later in addGroup.
    struct Example
    {
        const char *query;
        const char *description;
    };
    // Adds a title row and the examples below it. Descriptions are translated here and queries are
    // not, as a translated query would no longer be one. The title row gets no stored query, which
    // is how the dialog tells it from an example.
    const auto addGroup = [tree](const QString &title, std::initializer_list<Example> examples) {
        auto *group = new QTreeWidgetItem(tree, { title });
        for (const Example &example : examples)
            addExampleRow(group, QString::fromUtf8(example.query), tr(example.description));
    };
    addGroup(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Common filters")),
             { { "read:false", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Unread comics") },
               { "hasBeenOpened:true AND read:false", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Comics in progress") },
               { "rating>=4", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Highly rated comics") },
               { "added>7", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Comics added in the last 7 days") } });
    addGroup(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Metadata")),
             { { "series:\"Starfall Chronicles\"", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Search by series") },
               { "writer:Smith", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Search by writer") },
               { "type:manga", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Manga comics") },
               { "tags:\"to review\"", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Search textual tags") } });
    addGroup(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Advanced combinations")),
             { { "writer:Smith OR writer:Jones", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Match either writer") },
               { "(publisher:ExamplePress OR publisher:StoryHouse) read:false",
                 QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Group alternatives") },
               { "NOT format:annual", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Exclude a value") },
               { "added<30 AND rating>=4", QT_TRANSLATE_NOOP("SearchSyntaxDialog", "Older, highly rated comics") } });
    // Comes after the groups are filled, because it opens only items that already exist.
    tree->expandAll();
    // The query column fits its longest visible entry so that queries are not cut off, and the
    // description takes the remaining width. In these two modes the user cannot drag the columns.
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(tree, 1);

    layout->addWidget(wrappedLabel(tr(QT_TRANSLATE_NOOP("SearchSyntaxDialog",
                                                        "Spaces behave like AND. Use quotes for phrases and "
                                                        "parentheses to control grouping.")),
                                   page));
    return page;
}

} // namespace SearchSyntaxTabs
