// libvornos_movies.so: the movie reader's table of FFmpeg calls (os/MovieCalls.h).
#include "os/MovieCalls.h"

namespace vornos {

VORN_LATE_CALLS_ENTRY(MovieCalls, VORN_MOVIE_CALLS, VornMovieCalls)

}  // namespace vornos
