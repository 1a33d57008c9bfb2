#pragma once

#include "app/model/ModelDataType.h"
#include "app/script/TsExpression.h"

#include <QHash>
#include <QMap>
#include <QString>

// A variable, %name%: the value of a data type of the file, or of a dynamic name (counter, covers,
// dates, sizes in other units). Names are case-insensitive.
class TsVariable : public TsExpression
{
public:
    // How many files the main window has selected; installed by the main window at start.
    using TotalFilesProvider = int (*)();

    TsVariable(const QString &name, QObject *parent = nullptr);

    const QString &name() const { return _name; }

    QVariant evaluate(const AudioFile *file, EvaluationContext context) const override;
    QList<TsExpression *> childExpressions() const override;

    static const QMap<ModelDataType, QString> &nameForModelDataTypeMap();
    static const QMap<QString, ModelDataType> &modelDataTypeForNameMap();
    static ModelDataType modelDataTypeForName(const QString &name);
    static QString nameForModelDataType(ModelDataType type);

    static void setTotalFilesProvider(TotalFilesProvider provider);

    // The number "%_counter%" gave each file since the owner of a run last emptied it. The files
    // are keys only, never dereferenced.
    static QHash<const AudioFile *, int> _counterHash;

private:
    static QVariant dynamicValue(const QString &lowerName, const AudioFile *file);

    QString _name;
};
