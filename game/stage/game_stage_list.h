#pragma once
// The game's list of stages: every stage folder of Mapas\ the game can play (TInfoMapa entries,
// sorted by level, then by name), the selected entry, and the preview pictures of the stages in
// the preview image list (DXImageListPreviews), one per stage, named by the upper-case folder.
#include <string>
#include <string_view>
#include <vector>

#include "stageformat/stage_list.h"

namespace platform {
class ImageList;
class Picture;
}  // namespace platform

namespace game {

inline constexpr int kPreviewWidth = 120, kPreviewHeight = 96;

class StageList {
 public:
  // Rebuilds the entries and `previews` (a stage without a readable preview file gets a copy
  // of "PreviewDefecto" of `images`); the first entry is selected.
  void Refresh(const std::string& programFolder, platform::ImageList& previews, const platform::ImageList& images);

  const std::vector<stage::StageListing>& Entries() const { return entries_; }
  int Selected() const { return selected_; }   // -1: none
  const stage::StageListing* SelectedEntry() const;
  // Selects the entry of `folder` (without regard to case); none when it is not listed.
  void Select(std::string_view folder);
  void SelectNone() { selected_ = -1; }
  int IndexOf(std::string_view folder) const;
  // Marks a stage finished in this run (the game flow, at the stage clear).
  void SetCompleted(std::string_view folder);
  // Back to having no stage: no stage counts as finished.
  void ClearCompleted();
  // The preview picture of an entry in `previews`; none when it has none.
  static platform::Picture* Preview(const platform::ImageList& previews, const stage::StageListing& entry);

 private:
  std::vector<stage::StageListing> entries_;
  int selected_ = -1;
};

}  // namespace game
