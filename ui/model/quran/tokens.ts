// Token-level rules shared by every view of Quran text: which tokens are
// pause marks and what separates one token from the next.
export { splitWords as tokensOf } from "./corpus";

const PAUSE_MARK = /^[\u06D6-\u06ED]+$/;

/** A token made only of Quranic annotation signs (waqf marks, sajdah place). */
export function isPauseMark(token: string): boolean {
  return PAUSE_MARK.test(token);
}

export const NO_BREAK_SPACE = "\u00A0";

export type Separator = "" | typeof NO_BREAK_SPACE | " ";

/**
 * What follows token `index` of `run` when the run is drawn or measured:
 * nothing after the last token, a no-break space before a pause mark (so the
 * mark never starts a line away from its word), a plain space otherwise.
 */
export function separatorAfter(run: readonly string[], index: number): Separator {
  if (index >= run.length - 1) return "";
  return isPauseMark(run[index + 1]) ? NO_BREAK_SPACE : " ";
}
