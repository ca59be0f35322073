// Calendar days as "YYYY-MM-DD" texts: local days for the schedule and the
// activity log, and the arithmetic between them.

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

export function localDay(instant: Date = new Date()): string {
  return `${pad(instant.getFullYear(), 4)}-${pad(instant.getMonth() + 1)}-${pad(instant.getDate())}`;
}

export function utcDay(instant: Date = new Date()): string {
  return instant.toISOString().slice(0, 10);
}

function dayParts(day: string): [number, number, number] {
  const [y, m, d] = day.split("-").map((p) => Number.parseInt(p, 10));
  return [y, m, d];
}

export function addDays(day: string, n: number): string {
  const [y, m, d] = dayParts(day);
  // Noon keeps a daylight-saving shift from landing on the neighbouring date.
  return localDay(new Date(y, m - 1, d + n, 12));
}

export function daysBetween(a: string, b: string): number {
  const [ya, ma, da] = dayParts(a);
  const [yb, mb, db] = dayParts(b);
  return Math.round((Date.UTC(yb, mb - 1, db) - Date.UTC(ya, ma - 1, da)) / 86_400_000);
}
