#pragma once
// What one line of a distribution listing says, by the packer's rule, for
// the packer and for every program that reads a listing after it (the tests'
// readers, the variant distributions): a line ends at its last character
// that is not a carriage return, a blank or a tab; an empty line names
// nothing; every other line names one file as folder/file. There are no
// comments: a line starting with # is a name like any other (and the packer
// refuses it unless it is folder/file).
#include <string>

// Cuts the line's end as the rule says; true when the line then names a file.
inline bool TakeListingLine(std::string* line) {
  while (!line->empty() &&
         (line->back() == '\r' || line->back() == ' ' || line->back() == '\t'))
    line->pop_back();
  return !line->empty();
}
