// Text for property tests of parsers of outside input: joined from the
// grammar's own pieces (so the interesting cases come up often), or any
// string at all, lone surrogates included.
import fc from "fast-check";

export function textFrom(piece: fc.Arbitrary<string>, maxPieces: number): fc.Arbitrary<string> {
  return fc.oneof(fc.array(piece, { maxLength: maxPieces }).map((pieces) => pieces.join("")), fc.string({ unit: "binary" }));
}
