#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// A non-modal editor of a copy of one theme JSON object: its colours,
// booleans and numbers in a tree, its display name and variant as fields.
// Every change is announced with the whole edited object, so the caller can
// preview it at once; the editor itself stores nothing and only asks for a
// save (saveToLibraryRequested). Main thread only.
class ThemeEditorDialog : public QDialog
{
    Q_OBJECT

public:
    // Data of a leaf's column 0: its key path and what kind of value it holds.
    enum ItemRole {
        PathRole = Qt::UserRole,
        ColorRole = Qt::UserRole + 1,
        BoolRole = Qt::UserRole + 2,
        NumberRole = Qt::UserRole + 3
    };

    explicit ThemeEditorDialog(const QJsonObject &params, QWidget *parent = nullptr);
    ~ThemeEditorDialog() override;

    const QJsonObject &workingJson() const { return m_workingJson; }
    // After a save under a new user id: later saves and exports keep it.
    // Announces nothing.
    void setThemeId(const QString &id);

    // "comicsViewTable" -> "Comics view table".
    static QString humanizeKey(const QString &key);
    // Sets the value at the key path, making the objects on the way; an
    // empty path does nothing.
    static void setJsonValueAtPath(QJsonObject &object, const QStringList &path, const QJsonValue &value);

signals:
    void themeJsonChanged(const QJsonObject &params);
    void saveToLibraryRequested(const QJsonObject &json);

private:
    void populateTree(QTreeWidgetItem *parent, const QJsonObject &object, const QStringList &path);
    void populateMetaFields();
    void applyColorToItem(QTreeWidgetItem *item, const QColor &color);
    void editItem(QTreeWidgetItem *item);
    void editColor(QTreeWidgetItem *item);
    void toggleBool(QTreeWidgetItem *item);
    void editNumber(QTreeWidgetItem *item);
    void filterTree(const QString &text);
    bool filterItem(QTreeWidgetItem *item, const QString &text);
    void startFlash();
    void endFlash();
    void exportToFile();
    void loadFromFile();
    void setVariantFromCombo(int index);
    void setMetaValue(const QString &key, const QJsonValue &value);
    void announce();

    QJsonObject m_workingJson;

    QTreeWidget *m_tree = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QLabel *m_idLabel = nullptr;
    QLineEdit *m_displayNameEdit = nullptr;
    QComboBox *m_variantCombo = nullptr;

    // The value being flashed, from press to release of the "i" button.
    QTreeWidgetItem *m_flashItem = nullptr;
    QStringList m_flashPath;
    QJsonValue m_flashSavedValue = QJsonValue::Null;
};
