#pragma once

class AudioTag;
class QVariant;
enum class TagItemType : int;

// Registers the resources of every module, as the program does before identifying files.
void benchRegisterAppResources();
// Appends an item of the type with the value to the tag.
void benchAddTagValue(AudioTag *tag, TagItemType type, const QVariant &value);
