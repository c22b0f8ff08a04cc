#pragma once

// What the comic model's tests over a library made by the test share: the
// library, built by the test file's own fixture builder and then released so
// that the models open it as the program does, and the rows a model shows.

#include "db/tst_dbhelper_fixture.h"
#include "models/comicmodel.h"

#include <QStringList>

#include <memory>

namespace ComicModelTest {

// A base of the test class holding the library and what its builder
// returned; build it in init() (or initTestCase()), drop it in cleanup().
template<typename Fixture>
class FixtureLibrary
{
protected:
    void buildLibrary(Fixture (*build)(DBHelperTest::Library &))
    {
        m_library = std::make_unique<DBHelperTest::Library>();
        m_fixture = build(*m_library);
        m_library->release();
    }
    void dropLibrary() { m_library.reset(); }

    std::unique_ptr<DBHelperTest::Library> m_library;
    Fixture m_fixture;
};

// "Kind:name" per row, the name being the file name or, for placeholders, the title.
inline QStringList rowsOf(const ComicModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const ComicItem &item = model.items().at(row);
        const QString name = item.fileName().isEmpty() ? item.metadata().title.toString() : item.fileName();
        rows.append(model.data(model.index(row, 0), ComicModel::KindRole).toString() + QLatin1Char(':') + name);
    }
    return rows;
}

} // namespace ComicModelTest
