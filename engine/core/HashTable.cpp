#include "core/HashTable.h"

namespace core {

// The glyph index of the bitmap font and the user parameters of scene objects.
template class HashTableNode<unsigned short, short>;
template class HashTable<unsigned short, short>;
template class HashTableNode<int, Vector<char>>;
template class HashTable<int, Vector<char>>;
template class Vector<Ref<HashTableNode<unsigned short, short>>>;
template class Vector<Ref<HashTableNode<int, Vector<char>>>>;

} // namespace core
