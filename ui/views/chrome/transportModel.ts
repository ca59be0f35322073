// Transport titles and disabled states, shared by the footer and the
// single-verse layout's transport overlay.

interface TransportButton {
  title: string;
  disabled: boolean;
}

export interface Transport {
  prev: TransportButton;
  play: TransportButton;
  next: TransportButton;
}

export function transport(index: number, total: number, playing: boolean): Transport {
  return {
    prev: { title: "Verset précédent (←)", disabled: total === 0 || index <= 0 },
    play: { title: playing ? "Pause (Espace)" : "Lecture (Espace)", disabled: false },
    next: { title: "Verset suivant (→)", disabled: total === 0 || index >= total - 1 },
  };
}
