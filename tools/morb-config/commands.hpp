#pragma once
// The commands of morb-config. Each takes its arguments after the command name
// and returns the exit status: 0 done, 1 the station's files stop it, 2 a usage
// error or a refused value (then nothing was written).
#include <ostream>
#include <string>
#include <vector>

namespace morb::config {

using Args = std::vector<std::string>;

int run(const Args& args, std::ostream& out, std::ostream& err);

int init_command(const Args& args, std::ostream& out, std::ostream& err);
int show_command(const Args& args, std::ostream& out, std::ostream& err);
int set_command(const Args& args, std::ostream& out, std::ostream& err);
int check_command(const Args& args, std::ostream& out, std::ostream& err);
int log_command(const Args& args, std::ostream& out, std::ostream& err);
// 0 every group decodes, 1 one does not (or the log has no such entry), 2 usage.
int decode_command(const Args& args, std::ostream& out, std::ostream& err);

// The commented morb.toml of a new station whose drive C is station_dir.
std::string sample_settings(const std::string& station_dir);

}  // namespace morb::config
