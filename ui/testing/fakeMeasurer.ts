// A line-breaking model for the fitter tests: token i is widths[i] em wide, a
// separator 0.3 em, lines are 2 em tall plus 0.27 em of bottom padding.
import type { MeasureRequest, Measurement, TextMeasurer } from "../views/stage/fitter";

export class FakeMeasurer implements TextMeasurer {
  calls: MeasureRequest[] = [];
  constructor(private readonly widthOf: (token: string) => number) {}

  measure(req: MeasureRequest): Measurement {
    this.calls.push(req);
    const px = req.fontPx;
    const units: number[] = [];
    for (let i = req.start; i <= req.end; i++) units.push(this.widthOf(req.tokens[i]) * px);
    if (req.seal) units[units.length - 1] += (0.3 + 0.6 * req.seal.text.length) * px;
    let lines = 1;
    let line = 0;
    let widest = 0;
    for (const u of units) {
      widest = Math.max(widest, u);
      const next = line === 0 ? u : line + 0.3 * px + u;
      if (line > 0 && next > req.width) {
        lines++;
        line = u;
      } else line = next;
    }
    return { height: lines * 2 * px + 0.27 * px, width: Math.max(req.width, widest) };
  }
}
