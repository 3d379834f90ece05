#pragma once

// "UK 73" and "UK 4K" of the Transformer module: a squashed first table stage, the shared
// output table and a fixed make-up gain. Computed in double precision, rounded to single
// precision once at the end; both are odd.
namespace scorvane::algorithms::transformer
{
float uk73 (float x);
float uk4k (float x);
} // namespace scorvane::algorithms::transformer
