// Colours of verse marks. Heats are theme custom properties applied by
// `[data-heat]` rules in the sheets' stylesheet (rules, not inline styles, so
// hundreds of cells share one computed style); the scar dot is a mix computed
// per count, so its ends are here.

/** The scar dot goes from the first (many failures) to the second (few). */
export const SCAR_SEVERE = "#dc2626";
export const SCAR_MILD = "#f59e0b";
