#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class AudioFile;

// A node of a parsed tag-script tree. A node owns its sub-expressions as QObject children; a tree
// is never changed after it is built.
class TsExpression : public QObject
{
public:
    enum EvaluationContext : qint32 {
        StringContext = 0,
        FileSystemPathContext = 1, // "/" in the result separates folder levels
    };

    explicit TsExpression(QObject *parent = nullptr) : QObject(parent) {}

    virtual QVariant evaluate(const AudioFile *file, EvaluationContext context) const = 0;
    virtual QList<TsExpression *> childExpressions() const = 0;

    QString evaluateAsString(const AudioFile *file) const;
    QString evaluateAsFileSystemPath(const AudioFile *file) const;

    // Cleans up separators left over by empty values in a generated name.
    static QString trimmed(const QString &text, bool isPath);
    // The leading dots (and the white space around them) of every level dropped, as "/" is
    // dropped from a name: no generated name makes a hidden file or folder, "." or "..".
    static QString withoutLeadingDots(const QString &path);

    // The text a value contributes to a concatenation or a result.
    static QString displayText(const QVariant &value);
};
