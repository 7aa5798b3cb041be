// How the engine asks the person something: the window shows message boxes, the command line
// answers from its options, tests answer from a script.
#pragma once

#include <string_view>

namespace album {

// Which question is asked, so that a front end without a person to ask (the command line,
// a test) answers by meaning rather than by the wording of a caption.
enum class QuestionId {
  LargePicture,      // take a picture wider or higher than the limit?
  DeletePictures,    // delete the selected rows?
  ClearPictureList,  // clear the whole list?
};

// Questions and warnings, each with its caption and text.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual bool AskYesNo(QuestionId id, std::string_view caption, std::string_view text) = 0;  // question icon
  virtual void Warn(std::string_view caption, std::string_view text) = 0;                     // warning icon
};

}  // namespace album
