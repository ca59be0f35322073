// Previous / play-pause / next, shared by the footer and the transport overlay.
import css from "./TransportButtons.module.css";
import { transport } from "./transportModel";
import { Icon } from "../components/Icon";

export function TransportButtons(props: {
  index: number;
  total: number;
  playing: boolean;
  onPrev(): void;
  onTogglePlay(): void;
  onNext(): void;
}) {
  const t = transport(props.index, props.total, props.playing);
  return (
    <div className={css.transport}>
      <button
        type="button"
        data-button="prev"
        title={t.prev.title}
        aria-label={t.prev.title}
        disabled={t.prev.disabled}
        onClick={props.onPrev}
      >
        <Icon name="prev" />
      </button>
      <button
        type="button"
        className={css.play}
        data-button="play"
        title={t.play.title}
        aria-label={t.play.title}
        onClick={props.onTogglePlay}
      >
        <Icon name={props.playing ? "pause" : "play"} size={18} />
      </button>
      <button
        type="button"
        data-button="next"
        title={t.next.title}
        aria-label={t.next.title}
        disabled={t.next.disabled}
        onClick={props.onNext}
      >
        <Icon name="next" />
      </button>
    </div>
  );
}
