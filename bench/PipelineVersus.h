// The whole command line against the plain one-thread FreeImage pipeline, as processes, on a
// corpus of ordinary photos and big ones: the figures a person sees (CPU and wall time of the
// program, its picture readers included), not one stage's.
//
//   zelvik-bench --corpus DIR           writes DIR/photos (15 JPEGs of 1-5 MP) and DIR/big (two of 15-18 MP)
//   zelvik-bench --pipeline OUT FILE... the plain FreeImage pipeline on one thread, records and
//                                       thumbnails into OUT
//   zelvik-bench --versus [--runs N] [--jobs N] [--album PROGRAM] [--viewer FILE] FILE...
//                                       zelvik-album build against --pipeline, in turns; medians
//                                       and the ratios pair by pair
//   zelvik-bench --bombs [PROGRAM]      two DDS files claiming 23000 x 23000 built with --allow-large
//                                       --jobs 2: the peak memory of the program and its readers
#pragma once

namespace bench {

int RunCorpus(int argc, char** argv);
int RunPipeline(int argc, char** argv);
int RunVersus(int argc, char** argv);
int RunBombs(int argc, char** argv);

}  // namespace bench
