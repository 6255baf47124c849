#pragma once
// The game's music: menu, room, game-over and stage-clear tracks in Musica/, and the sample
// stage's two tracks in its Musicas/ folder, synthesised and encoded to MP3 with lame.
#include <string>
#include <vector>

namespace audio {

struct TrackFile {
  std::string relativePath;  // from the program folder, '/' separated
  double seconds;            // length of the music before encoding
};

// Renders every track and encodes them (lame runs as child processes, two at a time).
bool WriteMusic(const std::string& distDir, std::vector<TrackFile>* written, std::string* error);

}  // namespace audio
