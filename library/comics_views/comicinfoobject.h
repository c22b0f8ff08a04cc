/*
 * Presents one row's ComicRecord to QML as properties and invokable functions. Values read from
 * the record take one of two paths: comicState(), partly through stateField(), for what belongs to
 * a comic file, and metadata() for the descriptive fields. A property marked CONSTANT has no
 * change signal, so a binding does not notice a later change; another row or a reloaded one needs
 * a new object, which ComicsView puts in the scene's context before it deletes the old one. Just
 * read, rating and isFavorite can be written, each with its own signal.
 */
#pragma once

#include "db/comicitem.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// One row of the comics list as the QML scenes read it: a comic, a comic of
// a list that is no longer in the library (deleted comic) or a placeholder of
// a missing issue. Holds a copy of the row's record: writing `read`, `rating`
// or `isFavorite` changes only this copy (storing them is the models' work).
//
// Two sources of values: the comic state (the ComicInfo of a comic or of a
// deleted comic; none for a placeholder, whose state reads as 0, false or an
// empty value) and the descriptive metadata (every case has it).
class ComicInfoObject : public QObject
{
    Q_OBJECT

    Q_PROPERTY(qulonglong id READ id CONSTANT)
    Q_PROPERTY(bool read READ read WRITE setRead NOTIFY readChanged)
    Q_PROPERTY(bool edited READ edited CONSTANT)
    Q_PROPERTY(QString hash READ hash CONSTANT)
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
    Q_PROPERTY(bool hasBeenOpened READ hasBeenOpened CONSTANT)
    Q_PROPERTY(int currentPage READ currentPage CONSTANT)
    Q_PROPERTY(int bookmark1 READ bookmark1 CONSTANT)
    Q_PROPERTY(int bookmark2 READ bookmark2 CONSTANT)
    Q_PROPERTY(int bookmark3 READ bookmark3 CONSTANT)
    Q_PROPERTY(int brightness READ brightness CONSTANT)
    Q_PROPERTY(int contrast READ contrast CONSTANT)
    Q_PROPERTY(int gamma READ gamma CONSTANT)
    Q_PROPERTY(QVariant title READ title CONSTANT)
    Q_PROPERTY(QVariant coverPage READ coverPage CONSTANT)
    Q_PROPERTY(QVariant numPages READ numPages CONSTANT)
    Q_PROPERTY(QVariant number READ number CONSTANT)
    Q_PROPERTY(QVariant isBis READ isBis CONSTANT)
    Q_PROPERTY(QVariant count READ count CONSTANT)
    Q_PROPERTY(QVariant volume READ volume CONSTANT)
    Q_PROPERTY(QVariant storyArc READ storyArc CONSTANT)
    Q_PROPERTY(QVariant arcNumber READ arcNumber CONSTANT)
    Q_PROPERTY(QVariant arcCount READ arcCount CONSTANT)
    Q_PROPERTY(QVariant genere READ genere CONSTANT)
    Q_PROPERTY(QVariant writer READ writer CONSTANT)
    Q_PROPERTY(QVariant penciller READ penciller CONSTANT)
    Q_PROPERTY(QVariant inker READ inker CONSTANT)
    Q_PROPERTY(QVariant colorist READ colorist CONSTANT)
    Q_PROPERTY(QVariant letterer READ letterer CONSTANT)
    Q_PROPERTY(QVariant coverArtist READ coverArtist CONSTANT)
    Q_PROPERTY(QVariant date READ date CONSTANT)
    Q_PROPERTY(QVariant publisher READ publisher CONSTANT)
    Q_PROPERTY(QVariant format READ format CONSTANT)
    Q_PROPERTY(QVariant color READ color CONSTANT)
    Q_PROPERTY(QVariant ageRating READ ageRating CONSTANT)
    Q_PROPERTY(QVariant synopsis READ synopsis CONSTANT)
    Q_PROPERTY(QVariant characters READ characters CONSTANT)
    Q_PROPERTY(QVariant notes READ notes CONSTANT)
    Q_PROPERTY(QVariant comicVineID READ comicVineID CONSTANT)
    Q_PROPERTY(QVariant lastTimeOpened READ lastTimeOpened CONSTANT)
    Q_PROPERTY(QVariant coverSizeRatio READ coverSizeRatio CONSTANT)
    Q_PROPERTY(QVariant originalCoverSize READ originalCoverSize CONSTANT)
    Q_PROPERTY(QVariant added READ added CONSTANT)
    Q_PROPERTY(QVariant type READ type CONSTANT)
    Q_PROPERTY(QVariant editor READ editor CONSTANT)
    Q_PROPERTY(QVariant imprint READ imprint CONSTANT)
    Q_PROPERTY(QVariant teams READ teams CONSTANT)
    Q_PROPERTY(QVariant locations READ locations CONSTANT)
    Q_PROPERTY(QVariant series READ series CONSTANT)
    Q_PROPERTY(QVariant alternateSeries READ alternateSeries CONSTANT)
    Q_PROPERTY(QVariant alternateNumber READ alternateNumber CONSTANT)
    Q_PROPERTY(QVariant alternateCount READ alternateCount CONSTANT)
    Q_PROPERTY(QVariant languageISO READ languageISO CONSTANT)
    Q_PROPERTY(QVariant seriesGroup READ seriesGroup CONSTANT)
    Q_PROPERTY(QVariant mainCharacterOrTeam READ mainCharacterOrTeam CONSTANT)
    Q_PROPERTY(QVariant review READ review CONSTANT)
    Q_PROPERTY(QVariant tags READ tags CONSTANT)
    Q_PROPERTY(QVariant imageFiltersJson READ imageFiltersJson CONSTANT)
    Q_PROPERTY(QVariant lastTimeImageFiltersSet READ lastTimeImageFiltersSet CONSTANT)
    Q_PROPERTY(QVariant lastTimeCoverSet READ lastTimeCoverSet CONSTANT)
    Q_PROPERTY(QVariant usesExternalCover READ usesExternalCover CONSTANT)
    Q_PROPERTY(QVariant lastTimeMetadataSet READ lastTimeMetadataSet CONSTANT)
    Q_PROPERTY(bool isFavorite READ isFavorite WRITE setFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool canSetReadState READ canSetReadState CONSTANT)

public:
    // A comic with a default ComicDB, available, not a favourite.
    explicit ComicInfoObject(QObject *parent = nullptr);
    // Takes the record by value and keeps it. The parent has no default here; with null, as
    // ComicsView passes, the caller has to delete the object.
    ComicInfoObject(ComicRecord record, bool isFavorite, QObject *parent);

    // Refers into this object, so the reference must not outlive it. It shows what setRead() and
    // setRating() wrote, but not the favourite flag, which is kept beside the record.
    const ComicRecord &record() const { return m_record; }
    // Fixed at construction. Empty for a placeholder, for a deleted comic with no last known name
    // and for the default object.
    QString fileName() const { return m_fileName; }

    // Reading state.
    qulonglong id() const;
    bool read() const;
    bool edited() const;
    // Also the source of getFileSize(), which reads the characters after the first 40.
    QString hash() const;
    int rating() const;
    bool hasBeenOpened() const;
    int currentPage() const;
    int bookmark1() const;
    int bookmark2() const;
    int bookmark3() const;
    int brightness() const;
    int contrast() const;
    int gamma() const;
    // A placeholder drops the write without a signal; canSetReadState() tells beforehand whether
    // there is a state to write.
    void setRead(bool read);
    // Stored as given, so the caller keeps the range. Ignored for a placeholder, like setRead().
    void setRating(int rating);

    // Comic-file state; an invalid value for a placeholder.
    QVariant coverPage() const { return stateField(&ComicInfo::coverPage); }
    // The member pointer tells stateField() which field to read, so the null check for
    // placeholders stands in that one function. A new file-state field should be added the same
    // way.
    QVariant numPages() const { return stateField(&ComicInfo::numPages); }
    QVariant lastTimeOpened() const { return stateField(&ComicInfo::lastTimeOpened); }
    QVariant coverSizeRatio() const { return stateField(&ComicInfo::coverSizeRatio); }
    QVariant originalCoverSize() const { return stateField(&ComicInfo::originalCoverSize); }
    QVariant added() const { return stateField(&ComicInfo::added); }
    QVariant type() const { return stateField(&ComicInfo::type); }
    QVariant imageFiltersJson() const { return stateField(&ComicInfo::imageFiltersJson); }
    QVariant lastTimeImageFiltersSet() const { return stateField(&ComicInfo::lastTimeImageFiltersSet); }
    QVariant lastTimeCoverSet() const { return stateField(&ComicInfo::lastTimeCoverSet); }
    QVariant usesExternalCover() const { return stateField(&ComicInfo::usesExternalCover); }
    QVariant lastTimeMetadataSet() const { return stateField(&ComicInfo::lastTimeMetadataSet); }

    // Descriptive metadata.
    QVariant title() const { return metadata().title; }
    // These fields work for a placeholder too: that of a missing issue 7 can give number 7, while
    // its numPages is invalid.
    QVariant number() const { return metadata().number; }
    QVariant isBis() const { return metadata().isBis; }
    QVariant count() const { return metadata().count; }
    QVariant volume() const { return metadata().volume; }
    QVariant storyArc() const { return metadata().storyArc; }
    QVariant arcNumber() const { return metadata().arcNumber; }
    QVariant arcCount() const { return metadata().arcCount; }
    QVariant genere() const { return metadata().genere; }
    QVariant writer() const { return metadata().writer; }
    QVariant penciller() const { return metadata().penciller; }
    QVariant inker() const { return metadata().inker; }
    QVariant colorist() const { return metadata().colorist; }
    QVariant letterer() const { return metadata().letterer; }
    QVariant coverArtist() const { return metadata().coverArtist; }
    QVariant date() const { return metadata().date; }
    QVariant publisher() const { return metadata().publisher; }
    QVariant format() const { return metadata().format; }
    QVariant color() const { return metadata().color; }
    QVariant ageRating() const { return metadata().ageRating; }
    QVariant synopsis() const { return metadata().synopsis; }
    QVariant characters() const { return metadata().characters; }
    QVariant notes() const { return metadata().notes; }
    QVariant comicVineID() const { return metadata().comicVineID; }
    QVariant editor() const { return metadata().editor; }
    QVariant imprint() const { return metadata().imprint; }
    QVariant teams() const { return metadata().teams; }
    QVariant locations() const { return metadata().locations; }
    QVariant series() const { return metadata().series; }
    QVariant alternateSeries() const { return metadata().alternateSeries; }
    QVariant alternateNumber() const { return metadata().alternateNumber; }
    QVariant alternateCount() const { return metadata().alternateCount; }
    QVariant languageISO() const { return metadata().languageISO; }
    QVariant seriesGroup() const { return metadata().seriesGroup; }
    QVariant mainCharacterOrTeam() const { return metadata().mainCharacterOrTeam; }
    QVariant review() const { return metadata().review; }
    QVariant tags() const { return metadata().tags; }

    bool isFavorite() const { return m_favorite; }
    // Works for a placeholder too, unlike setRead() and setRating(), because it needs no comic
    // state.
    void setFavorite(bool favorite);
    // True for the comic case alone: a deleted comic still has its state but is not available.
    bool available() const { return m_available; }
    // Differs from available() for a deleted comic, where this is true and available() is false;
    // for a placeholder both are false.
    bool canSetReadState() const { return comicState() != nullptr; }

    // The metadata field split at every "\n", empty parts kept; an empty
    // text gives an empty list.
    Q_INVOKABLE QStringList getWriters() const { return splitField(metadata().writer); }
    // A penciller text of A, a line break and B gives the list A, B, split anew on each call. The
    // penciller property gives the same text unsplit.
    Q_INVOKABLE QStringList getPencillers() const { return splitField(metadata().penciller); }
    Q_INVOKABLE QStringList getInkers() const { return splitField(metadata().inker); }
    Q_INVOKABLE QStringList getColorists() const { return splitField(metadata().colorist); }
    Q_INVOKABLE QStringList getLetterers() const { return splitField(metadata().letterer); }
    Q_INVOKABLE QStringList getCoverArtists() const { return splitField(metadata().coverArtist); }
    Q_INVOKABLE QStringList getEditors() const { return splitField(metadata().editor); }
    // A list despite the singular name; the imprint property has the unsplit text.
    Q_INVOKABLE QStringList getImprint() const { return splitField(metadata().imprint); }
    Q_INVOKABLE QStringList getCharacters() const { return splitField(metadata().characters); }
    Q_INVOKABLE QStringList getTeams() const { return splitField(metadata().teams); }
    Q_INVOKABLE QStringList getLocations() const { return splitField(metadata().locations); }
    Q_INVOKABLE QStringList getTags() const { return splitField(metadata().tags); }

    // Empty for a placeholder.
    Q_INVOKABLE QString getTypeString() const;
    // Built from the metadata, so it can have text for a placeholder as well, unlike
    // getTypeString().
    Q_INVOKABLE QString getStoryArcInfoString() const;
    Q_INVOKABLE QString getAlternateSeriesString() const;
    // The three titles give "-" when there is nothing to show.
    Q_INVOKABLE QString getTitleOrFileName() const;
    // The file name is handed along with the metadata; for a placeholder it is empty, so the
    // metadata alone has to supply the title.
    Q_INVOKABLE QString getTitleIncludingNumber() const;
    Q_INVOKABLE QString getInfoTitle() const;
    // The size the hash carries after its 40 hexadecimal digits; 0 without
    // a comic state or when those characters are not a decimal number.
    Q_INVOKABLE qulonglong getFileSize() const;

signals:
    // Sent by setRead() after the copy has changed, so a slot that reads the property sees the new
    // value.
    void readChanged();
    void ratingChanged();
    // setFavorite() is the one sender; the constructor sets the flag without a signal.
    void favoriteChanged();

private:
    // Points into m_record and stays valid as long as this object, whose record is not replaced
    // after construction. Null means placeholder: metadata() relies on that, so a new case in
    // ComicRecord needs handling in both functions.
    const ComicInfo *comicState() const;
    // Used by setRead() and setRating() to write in place.
    ComicInfo *comicState();
    // A reference into m_record, with no copy made; callers take the field they want from it.
    const DescriptiveComicMetadata &metadata() const;
    // Gives an invalid QVariant for a placeholder, which QML sees as undefined.
    QVariant stateField(QVariant ComicInfo::*field) const;
    static QStringList splitField(const QVariant &value);

    // Has to stay declared before m_fileName and m_available: members are initialised in
    // declaration order, and the constructor computes both from m_record.
    ComicRecord m_record;
    QString m_fileName;
    // The defaults here serve the constructor without a record, whose default comic counts as
    // available.
    bool m_available = true;
    bool m_favorite = false;
};
